#include "render/laid_out_texts.h"

#include "render/prepared_drawing.h"

namespace DXF {

namespace {

void AddTexts(const PreparedDrawing& drawing, const std::vector<DxfEntity>& entities, LaidOutTexts& texts) {
  for (const DxfEntity& entity : entities) {
    if (entity.KindId == EntityKind::MText) texts.Add(entity, PrepareMText(drawing, entity));
    else if (entity.KindId == EntityKind::MultiLeader) texts.Add(entity, PrepareMLeader(drawing, entity));
  }
}

}  // namespace

LaidOutTexts LayOutTexts(const PreparedDrawing& drawing) {
  LaidOutTexts texts;
  AddTexts(drawing, drawing.Model().Entities, texts);
  for (const DxfBlock& block : drawing.Model().Blocks) AddTexts(drawing, block.Entities, texts);
  return texts;
}

const PreparedText& PreparedTextOf(const PreparedDrawing& drawing, const DxfEntity& entity, PreparedText& made) {
  if (const PreparedText* text = drawing.Texts().Find(entity)) return *text;
  made = entity.KindId == EntityKind::MultiLeader ? PrepareMLeader(drawing, entity) : PrepareMText(drawing, entity);
  return made;
}

}  // namespace DXF
