#include "view/redraw_generations.h"

namespace DXF {

uint64_t RedrawGenerations::Asked(const void* drawing, const ViewState& state) {
  ++lastAsked_;
  if (!askedAny_ || drawing != drawing_ || !SameContent(state, content_)) contentSince_ = lastAsked_;
  askedAny_ = true;
  drawing_ = drawing;
  content_ = state;
  return lastAsked_;
}

bool RedrawGenerations::TakeDrawn(uint64_t generation) {
  if (generation <= shown_ || generation < contentSince_ || generation > lastAsked_) return false;
  shown_ = generation;
  return true;
}

}  // namespace DXF
