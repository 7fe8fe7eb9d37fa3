#include "dxf/drawing_model.h"

#include <algorithm>

#include "dxf/text.h"

namespace DXF {

int64_t CountEntities(const DxfDrawing& drawing) {
  return std::count_if(drawing.Entities.begin(), drawing.Entities.end(),
                       [](const DxfEntity& entity) { return !entity.Kind.empty(); });
}

uint64_t HandleOf(std::string_view value) {
  value = TrimSpaces(value);
  if (value.empty() || value.size() > 16) return DxfEntity::kNoHandle;
  uint64_t handle = 0;
  for (const char c : value) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return DxfEntity::kNoHandle;
    handle = handle << 4 | uint64_t(digit);
  }
  return handle;
}

std::string HandleText(uint64_t handle) {
  if (handle == DxfEntity::kNoHandle) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (; handle != 0; handle >>= 4) text.insert(text.begin(), kDigits[handle & 15]);
  return text;
}

}  // namespace DXF
