#include "dxf/block_list.h"

#include <algorithm>
#include <unordered_map>

#include "dxf/entity_kind.h"

namespace DXF {

namespace {

std::string_view BlockNameOf(const DxfEntity& entity, const KindLayout& layout, std::string& spelled) {
  const size_t position = size_t(layout.BlockNamePosition);
  if (position >= entity.Values.size()) return {};
  const Value& value = entity.Values[position].Value;
  if (value.IsText()) return value.TextView();
  spelled = value.AsText();
  return spelled;
}

}  // namespace

bool IsAnonymousBlock(std::string_view name) {
  const size_t bar = name.rfind('|');
  const std::string_view own = bar == std::string_view::npos ? name : name.substr(bar + 1);
  return own.empty() || own.front() == '*';
}

std::vector<BlockSummary> ListBlocks(const DxfDrawing& drawing, AnonymousBlocks anonymous) {
  std::vector<BlockSummary> list;
  std::unordered_map<std::string_view, size_t> byName;
  for (size_t k = 0; k < drawing.Blocks.size(); ++k) {
    const DxfBlock& block = drawing.Blocks[k];
    const bool unnamed = IsAnonymousBlock(block.Name);
    if (block.Name.empty() || (unnamed && anonymous == AnonymousBlocks::LeftOut)) continue;
    if (!byName.emplace(block.Name, list.size()).second) continue;
    const auto entities = std::count_if(block.Entities.begin(), block.Entities.end(),
                                        [](const DxfEntity& entity) { return !entity.Kind.empty(); });
    list.push_back({block.Name, k, int64_t(entities), 0, block.IsExternalReference(), unnamed});
  }
  const KindLayout* insert = LayoutOf(EntityKind::Insert);
  std::string spelled;
  const auto count = [&](const DxfEntity& entity) {
    if (entity.KindId != EntityKind::Insert) return;
    const auto found = byName.find(BlockNameOf(entity, *insert, spelled));
    if (found != byName.end()) ++list[found->second].Insertions;
  };
  for (const DxfEntity& entity : drawing.Entities)
    if (!entity.PaperSpace) count(entity);
  for (const DxfBlock& block : drawing.Blocks)
    if (!IsPaperSpaceBlock(block.Name))
      for (const DxfEntity& entity : block.Entities) count(entity);
  return list;
}

bool ModelSpaceEmpty(const DxfDrawing& drawing) {
  return std::none_of(drawing.Entities.begin(), drawing.Entities.end(),
                      [](const DxfEntity& entity) { return !entity.Kind.empty() && !entity.PaperSpace; });
}

}  // namespace DXF
