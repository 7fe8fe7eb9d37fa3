#include "dxf/pair_reader.h"

#include "dxf/text.h"

namespace DXF {

void PairReader::DecodeHighBytes(DxfPair& pair, bool keyword) {
  const char* const begin = pair.Value.data();
  const char* const end = begin + pair.Value.size();
  if (nextHighByte_ < reinterpret_cast<uintptr_t>(begin))
    nextHighByte_ = reinterpret_cast<uintptr_t>(FindHighByte(begin, lines_.TextEnd()));
  if (nextHighByte_ >= reinterpret_cast<uintptr_t>(end)) return;
  if (!keyword) {
    // Three bytes at most for each, written in one pass and cut to length.
    decoded_.resize(3 * pair.Value.size());
    decoded_.resize(static_cast<size_t>(Windows1252ToUtf8Into(pair.Value, decoded_.data()) - decoded_.data()));
    pair.Value = decoded_;
  }
  nextHighByte_ = reinterpret_cast<uintptr_t>(FindHighByte(end, lines_.TextEnd()));
}

std::string_view PairReader::Utf8Keyword(std::string_view keyword) {
  const char* const end = keyword.data() + keyword.size();
  if (encoding_ == TextEncoding::Utf8 || FindHighByte(keyword.data(), end) == end) return keyword;
  keyword_ = Windows1252ToUtf8(keyword);
  return keyword_;
}

void PairReader::SkipToNextCodeZero() {
  hasPutBack_ = false;
  std::string_view line;
  for (;;) {
    const LineReader::Mark beforeCode = lines_.Save();
    if (!lines_.ReadLine(line)) return;
    if (TrimSpaces(line) != "0") continue;
    const LineReader::Mark beforeValue = lines_.Save();
    if (!lines_.ReadLine(line)) return;
    const std::string_view value = TrimSpaces(line);
    if (!value.empty() && !ParseCodeLine(value)) {
      lines_.Restore(beforeCode);
      return;
    }
    lines_.Restore(beforeValue);  // that line may itself be the "0" we look for
  }
}

}  // namespace DXF
