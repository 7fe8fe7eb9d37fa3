#pragma once

// The texts of a drawing laid out once per load: those of every entity whose
// kind lays out its text (KindRendering::LayOut: MTEXT, MULTILEADER with its
// leaders read), top-level and in blocks, so that a redraw only maps and
// draws them. Filled before any redraw and only read
// afterwards, so that several threads may draw from it at once.

#include <unordered_map>

#include "dxf/drawing_model.h"
#include "dxf/mleader_content.h"
#include "render/entity_rendering.h"
#include "render/mtext_layout.h"

namespace DXF {

class PreparedDrawing;

// What an entity with a text draws from.
struct PreparedText {
  LaidOutMText Text;       // nothing laid out for a text that shows nothing or cannot be drawn
  MLeaderContent Leaders;  // of a MULTILEADER
};

class LaidOutTexts {
 public:
  // Of an entity of the drawing that has a text; nullptr for any other.
  const PreparedText* Find(const DxfEntity& entity) const {
    const auto found = texts_.find(&entity);
    return found == texts_.end() ? nullptr : &found->second;
  }
  void Add(const DxfEntity& entity, PreparedText text) { texts_.insert_or_assign(&entity, std::move(text)); }

 private:
  // Each node stays where it is made, so that a text's layout may view its content.
  std::unordered_map<const DxfEntity*, PreparedText> texts_;
};

// Every text of the drawing's model laid out. `drawing` need only give its
// model, styles, faces and measure; its entities are looked through on
// `threads` threads.
LaidOutTexts LayOutTexts(const PreparedDrawing& drawing, int threads);

// What an entity with a text draws from: the drawing's, or `made` filled by
// its kind for an entity the drawing did not lay out.
const PreparedText& PreparedTextOf(const PreparedDrawing& drawing, const DxfEntity& entity, PreparedText& made);

// The characters a laid-out text shows, its paragraphs apart by '\n' and
// the parts of a stack by '/'.
std::string ShownCharactersOf(const LaidOutMText& text);

// The text of a laid-out text as a search reads it; none for one that shows nothing.
void AppendShownText(const LaidOutMText& text, std::vector<ShownText>& texts);

// The colour of a run under the redraw's colours, as the entity's colour is chosen.
Rgb MTextRunColor(const DrawContext& context, const MTextColor& color);

// Draws a laid-out text: the pieces and bars in view, or a line along its
// first line when its lines are less than two pixels high.
void DrawLaidOutMText(const DrawContext& context, const LaidOutMText& text);

}  // namespace DXF
