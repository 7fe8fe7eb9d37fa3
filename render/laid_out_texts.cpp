/*
 * Lays out the texts of the top-level entities and then of each block's, and turns a laid-out text
 * back into plain characters for searching. Results are kept under the address of their entity, so
 * the model's entity lists must stay in place while they are used. PreparedTextOf looks there
 * first and lays out on the spot only what it does not find.
 */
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
  // Only the search for indices is given the threads; the layouts and the calls to Add run one
  // after another here, so the map needs no lock.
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

std::string ShownCharactersOf(const LaidOutMText& text) {
  std::string shown;
  for (const MTextParagraph& paragraph : text.Content.Paragraphs) {
    if (&paragraph != &text.Content.Paragraphs.front()) shown += '\n';
    for (const MTextRun& run : paragraph.Runs) {
      shown += run.Text;
      if (run.Stack != StackStyle::None) shown.append("/").append(run.Lower);
    }
  }
  return shown;
}

void AppendShownText(const LaidOutMText& text, std::vector<ShownText>& texts) {
  if (!text.Placement.Sound) return;
  std::string shown = ShownCharactersOf(text);
  if (shown.empty()) return;
  texts.push_back({std::move(shown), text.Placement.Insertion, text.Placement.Height, PlacedExtent(text)});
}

// The result may refer to `made`, which must therefore outlive its use; `made` is left untouched
// when the drawing already holds the text.
const PreparedText& PreparedTextOf(const PreparedDrawing& drawing, const DxfEntity& entity, PreparedText& made) {
  if (const PreparedText* text = drawing.Texts().Find(entity)) return *text;
  const LayOutFunction layOut = RenderingOf(entity.KindId).LayOut;
  assert(layOut);
  made = layOut(drawing, entity);
  return made;
}

}  // namespace DXF
