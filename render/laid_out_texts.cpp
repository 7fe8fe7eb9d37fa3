#include "render/laid_out_texts.h"

#include <cassert>

#include "dxf/parallel_load.h"
#include "render/prepared_drawing.h"

namespace DXF {

namespace {

// The texts of a list laid out; the list is looked through on `threads`
// threads, as most drawings' lists hold few texts that need a layout.
void AddTexts(const PreparedDrawing& drawing, const std::vector<DxfEntity>& entities, int threads,
              LaidOutTexts& texts) {
  const auto laidOut = [&](size_t i) { return RenderingOf(entities[i].KindId).LayOut != nullptr; };
  for (const uint32_t i : IndicesWhere(entities.size(), threads, laidOut)) {
    const DxfEntity& entity = entities[i];
    texts.Add(entity, RenderingOf(entity.KindId).LayOut(drawing, entity));
  }
}

}  // namespace

LaidOutTexts LayOutTexts(const PreparedDrawing& drawing, int threads) {
  LaidOutTexts texts;
  AddTexts(drawing, drawing.Model().Entities, threads, texts);
  for (const DxfBlock& block : drawing.Model().Blocks) AddTexts(drawing, block.Entities, 1, texts);
  return texts;
}

const PreparedText& PreparedTextOf(const PreparedDrawing& drawing, const DxfEntity& entity, PreparedText& made) {
  if (const PreparedText* text = drawing.Texts().Find(entity)) return *text;
  const LayOutFunction layOut = RenderingOf(entity.KindId).LayOut;
  assert(layOut);
  made = layOut(drawing, entity);
  return made;
}

}  // namespace DXF
