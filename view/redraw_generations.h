#pragma once

// Which of the pictures drawn in the background are worth showing. Each
// picture asked gets a generation, rising; it is drawn later, while the
// user goes on. A picture is shown when it is newer than the one shown and
// shows what is wanted (the drawing and the state but for the scale, which
// a shown picture is moved to): a picture of layers since hidden, or of the
// drawing before, is dropped.

#include <cstdint>

#include "view/view_state.h"

namespace DXF {

class RedrawGenerations {
 public:
  // A picture of `drawing` (compared by identity) as `state` shows it is
  // asked: its generation.
  uint64_t Asked(const void* drawing, const ViewState& state);
  // A picture of generation `generation` is drawn: whether to show it; if
  // so, it is the one shown from now on.
  [[nodiscard]] bool TakeDrawn(uint64_t generation);
  // Whether `generation` is the picture asked last, so that the view shows
  // it as it stands.
  bool IsLastAsked(uint64_t generation) const { return generation == lastAsked_; }
  uint64_t LastAsked() const { return lastAsked_; }
  uint64_t Shown() const { return shown_; }

 private:
  uint64_t lastAsked_ = 0, shown_ = 0;
  // The first generation asked since what is drawn last changed.
  uint64_t contentSince_ = 0;
  const void* drawing_ = nullptr;
  ViewState content_;
  bool askedAny_ = false;
};

}  // namespace DXF
