// The view state's rules, without Qt: what the fit frames, how the viewer's
// own colours show on black, which background pictures are shown, and a
// redraw that stops when asked.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dxf_fixture.h"
#include "render/banded_drawing.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/drawing_extents.h"
#include "view/fit_view.h"
#include "view/navigation.h"
#include "view/redraw_generations.h"
#include "view/view_state.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// The caller must keep the returned drawing for as long as a Navigator uses it, since the
// navigator is given a bare pointer.
std::unique_ptr<PreparedDrawing> Prepare(const std::string& text) {
  fixture::Loaded loaded = fixture::LoadText(text);
  EXPECT_TRUE(loaded.Result.Loaded()) << loaded.Result.Message;
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
}

// std::to_string writes six decimals and no exponent: 0.01 becomes "0.010000" and 1e300 a number
// of 301 digits. Steps finer than a millionth would be lost.
Pairs Line(const std::string& layer, double x1, double y1, double x2, double y2) {
  return {{0, "LINE"}, {8, layer}, {10, std::to_string(x1)}, {20, std::to_string(y1)},
          {11, std::to_string(x2)}, {21, std::to_string(y2)}};
}

// ON is on; FAR, off in the file, lies far to the right at the top level
// and in block B, inserted at the origin on ON.
const std::string kFarOffLayer = Dxf(Concat({
    {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
     {0, "LAYER"}, {2, "ON"}, {62, "1"}, {0, "LAYER"}, {2, "FAR"}, {62, "-3"}, {0, "LAYER"}, {2, "INNER"}, {62, "-4"},
     {0, "ENDTAB"}, {0, "ENDSEC"},
     {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}},
    Line("ON", 0, 0, 1, 1), Line("INNER", 0, 0, 0, -500),
    {{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
    Line("ON", 0, 0, 10, 10), Line("FAR", 1000, 0, 1010, 10),
    {{0, "INSERT"}, {8, "ON"}, {2, "B"}, {10, "0"}, {20, "0"}},
    {{0, "ENDSEC"}, {0, "EOF"}},
}));

// The corners count only when DrawingExtents returns true. Otherwise the box stays empty, which is
// how the cases express that nothing is shown.
Box ExtentsShowing(const PreparedDrawing& drawing, const ShownLayers& shown) {
  Point min, max;
  Box box;
  if (DrawingExtents(drawing, shown, min, max)) box.Extend(min.X, min.Y), box.Extend(max.X, max.Y);
  return box;
}

// The states come in by value, so the caller's own set is left alone and one base can serve
// several cases. The layer has to be in the drawing's table, because its index is used directly.
ShownLayers With(const PreparedDrawing& drawing, ShownLayers shown, const char* layer, LayerShown how) {
  shown[size_t(drawing.LayerIndex(layer))] = how;
  return shown;
}

// By default only ON draws: its line to (10, 10) and the block's to (1, 1), together 0 to 10 both
// ways. FAR stretches the box to x = 1010 and INNER, within the block, down to y = -500. Hiding ON
// also takes away the insertion on it, and nothing is left.
TEST(ViewState, TheFitFramesWhatTheLayersShownDraw) {
  const auto drawing = Prepare(kFarOffLayer);
  const ShownLayers own = drawing->OwnLayerStates();
  struct Case {
    const char* Name;
    ShownLayers Shown;
    Box Expected;
  } cases[] = {
      {"as the file leaves them", own, {0, 0, 10, 10}},
      {"an off layer ticked on counts", With(*drawing, own, "FAR", LayerShown::Shown), {0, 0, 1010, 10}},
      {"so does an off layer in a block", With(*drawing, own, "INNER", LayerShown::Shown), {0, -500, 10, 10}},
      {"a layer ticked off no longer does", With(*drawing, own, "ON", LayerShown::Hidden), {}},
      {"a layer alone, what it inserts counted",
       drawing->OnlyLayer("ON"), {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Box box = ExtentsShowing(*drawing, c.Shown);
    // Emptiness is compared first, since the edges of an empty box say nothing and are skipped.
    EXPECT_EQ(box.Empty(), c.Expected.Empty());
    if (box.Empty() || c.Expected.Empty()) continue;
    EXPECT_DOUBLE_EQ(box.MinX, c.Expected.MinX);
    EXPECT_DOUBLE_EQ(box.MinY, c.Expected.MinY);
    EXPECT_DOUBLE_EQ(box.MaxX, c.Expected.MaxX);
    EXPECT_DOUBLE_EQ(box.MaxY, c.Expected.MaxY);
  }
}

TEST(ViewState, HomeFramesALayerTickedOnAndTheStateKeepsTheChoice) {
  const auto drawing = Prepare(kFarOffLayer);
  RecordingSurface surface(800, 600);
  Navigator navigator(surface);
  navigator.SetDrawing(drawing.get());
  navigator.SetColors({ColorScheme::Cad, Background::Black});
  navigator.ZoomToExtents();
  // FAR begins at x = 1000, so a right edge short of that shows that the layer was left out of the
  // fit.
  EXPECT_LT(VisibleBox(surface).MaxX, 1000) << "FAR is off in the file";
  navigator.ShowLayers(With(*drawing, navigator.Shown(), "FAR", LayerShown::Shown));
  navigator.ZoomToExtents();
  const Box visible = VisibleBox(surface);
  // What is shown is 1010 wide and only 10 high on a surface of 800 by 600, so the width decides
  // the scale. Room beyond both ends therefore means that the fit leaves a margin.
  EXPECT_GT(visible.MaxX, 1010);
  EXPECT_LT(visible.MinX, 0);
  EXPECT_EQ(navigator.State().Scale, ScaleOf(surface)) << "the state holds the view it drew";
  EXPECT_EQ(navigator.State().Colors, (ColorChoice{ColorScheme::Cad, Background::Black}));
  // Setting the same drawing again stands for opening another one: FAR, ticked on above, has to
  // return to the state the file gives it.
  navigator.SetDrawing(drawing.get());
  EXPECT_EQ(navigator.State().Layers, drawing->OwnLayerStates()) << "another drawing opens with its own layers";
  EXPECT_EQ(navigator.State().Colors.Back, Background::Black) << "and the choices of colour stay";
}

// The coordinates of 1e300 are valid doubles but far above the largest float, about 3.4e38. HUGE
// has a negative colour number and so starts switched off, which lets the first fit succeed and
// provides a good view to compare with.
TEST(ViewState, TheLayersOfAFarEntityGiveAFitOrNoneButNeverABrokenView) {
  const auto drawing = Prepare(Dxf(Concat({
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "HUGE"}, {62, "-1"},
       {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
      Line("0", 0, 0, 10, 10), Line("HUGE", 1e300, 1e300, 1e300, -1e300), {{0, "ENDSEC"}, {0, "EOF"}}})));
  RecordingSurface surface(800, 600);
  Navigator navigator(surface);
  navigator.SetDrawing(drawing.get());
  EXPECT_TRUE(navigator.ZoomToExtents());
  const UserScale fitted = ScaleOf(surface);
  ASSERT_TRUE(UsableScale(fitted));
  navigator.ShowLayers(With(*drawing, navigator.Shown(), "HUGE", LayerShown::Shown));
  // A fit that fails must say so and leave the surface exactly at the scale it had, not at one
  // that was half set.
  EXPECT_FALSE(navigator.ZoomToExtents());
  EXPECT_TRUE(UsableScale(ScaleOf(surface))) << "a fit single precision cannot hold leaves the view";
  EXPECT_EQ(ScaleOf(surface), fitted);
}

// What colour a line of colour number `number` is drawn in.
Rgb LineColour(int number, const ColorChoice& colors) {
  // The colour pair comes after the line's own groups and before the next entity, so it belongs to
  // that LINE.
  const auto drawing = Prepare(fixture::EntitiesFile(Concat({Line("0", 0, 0, 10, 10), {{62, std::to_string(number)}}})));
  RecordingSurface surface(100, 100);
  // The top is given as a negated y, so this window spans x from -5 to 15 and y from -5 to 15,
  // with the whole line inside.
  ApplyScale(surface, {-5, -15, 20, 20});
  DrawDrawing(surface, *drawing, drawing->OwnLayerStates(), colors);
  const std::vector<SurfaceCall> lines = surface.CallsNamed("Line");
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. The made-up
  // colour returned below merely avoids reading the front of an empty list once the failure has
  // been reported.
  EXPECT_EQ(lines.size(), 1u);
  return lines.empty() ? Rgb{1, 2, 3} : lines.front().Color;
}

TEST(ViewState, OnBlackTheViewersOwnTableDrawsItsBlackInWhite) {
  const Rgb black{}, white{255, 255, 255};
  const ColorChoice onBlack{ColorScheme::Design, Background::Black}, onWhite{};
  // These three numbers are drawn black under the default choice and must turn white on a black
  // background, where they would otherwise vanish.
  for (const int number : {7, 30, 250}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(LineColour(number, onWhite), black);
    EXPECT_EQ(LineColour(number, onBlack), white);
  }
  EXPECT_EQ(LineColour(1, onBlack), LineColour(1, onWhite)) << "a colour the table names stays";
  // Number 250 again, now with the other scheme: its grey shows on black already and must not be
  // turned white.
  EXPECT_EQ(LineColour(250, {ColorScheme::Cad, Background::Black}), (Rgb{51, 51, 51}))
      << "the standard table keeps its dark grey";
}

// Each request gets a number, and a finished picture is offered back under that number. It is
// accepted only if it is newer than the one shown and was asked for the same drawing, colours and
// layers as the latest request.
TEST(RedrawGenerations, APictureIsShownWhenNewerThanTheShownAndOfWhatIsWanted) {
  RedrawGenerations generations;
  ViewState state;
  // Only the addresses of these two matter; they stand for two drawings, and their equal values
  // show that nothing reads them.
  const int drawing = 0, other = 0;
  const uint64_t first = generations.Asked(&drawing, state);
  state.Scale.Left = 5;  // a pan: the pictures before still show what is wanted
  const uint64_t panned = generations.Asked(&drawing, state);
  // The first picture is taken although a pan has been asked for since, because moving the view
  // does not outdate it. It is just not the last one asked, so a newer one is still to come.
  EXPECT_TRUE(generations.TakeDrawn(first));
  EXPECT_FALSE(generations.IsLastAsked(first));
  EXPECT_TRUE(generations.TakeDrawn(panned));
  EXPECT_FALSE(generations.TakeDrawn(first)) << "older than the one shown";
  state.Colors.Back = Background::Black;
  const uint64_t dark = generations.Asked(&drawing, state);
  const uint64_t darkPanned = generations.Asked(&drawing, state);
  state.Layers = {LayerShown::Hidden};
  const uint64_t hidden = generations.Asked(&drawing, state);
  // Both requests were made before the layer states changed, so neither shows what is wanted now,
  // though both are newer than the picture on show.
  EXPECT_FALSE(generations.TakeDrawn(dark)) << "of colours since changed";
  EXPECT_FALSE(generations.TakeDrawn(darkPanned));
  // The state is the same as for the request before; the drawing alone makes that picture
  // unwanted.
  const uint64_t otherDrawing = generations.Asked(&other, state);
  EXPECT_FALSE(generations.TakeDrawn(hidden)) << "of the drawing before";
  EXPECT_TRUE(generations.TakeDrawn(otherDrawing));
  EXPECT_TRUE(generations.IsLastAsked(otherDrawing));
  // A number above the last one handed out passes for newer, so being newer cannot be enough.
  EXPECT_FALSE(generations.TakeDrawn(otherDrawing + 1)) << "never asked";
}

// A recording surface drawn in bands on threads, each band a recording
// surface of its own that counts the entities' calls it is given. The
// first band asks the redraw to stop after `stopAfter` calls.
class CountingBands final : public RecordingSurface, public BandedSurface {
 public:
  // The stop flag is held by reference and must outlive the surface. It is the same one the test
  // hands to DrawDrawing, which is how a call in a band can end the redraw.
  CountingBands(int width, int height, std::atomic<bool>& stop, int stopAfter)
      : RecordingSurface(width, height), stop_(stop), stopAfter_(stopAfter) {}
  int DrawThreadsFor(size_t) const override { return 4; }
  int Rows() const override { return HeightPixels(); }
  // Edges enclose the bands, so there is one band fewer than there are edges.
  size_t OpenBands(std::span<const int> edges) override { return edges.size() - 1; }
  void DrawBands(int threads, const std::function<void(DrawingSurface&, size_t)>& draw) override {
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
      running.emplace_back([&, t] {
        // The bands are dealt out in turn: with four threads, thread 0 draws bands 0 and 4, thread
        // 1 bands 1 and 5. No two threads share a band, and no lock is needed to hand them out.
        for (size_t band = size_t(t); band < 8; band += size_t(threads)) {
          Band surface(*this, band == 0);
          // A band is a new surface that knows nothing of the view set on the whole one, so the
          // scale is copied before anything is drawn.
          surface.SetScaleLeft(ScaleLeft()), surface.SetScaleTop(ScaleTop());
          surface.SetScaleWidth(ScaleWidth()), surface.SetScaleHeight(ScaleHeight());
          draw(surface, band);
        }
      });
    // The threads refer to `draw` and to this surface, so all of them must end before the call
    // returns.
    for (std::thread& thread : running) thread.join();
  }
  void CloseBands() override {}

  std::atomic<int> Lines{0}, LinesAfterStop{0};

 private:
  class Band final : public RecordingSurface {
   public:
    Band(CountingBands& whole, bool stops) : RecordingSurface(whole.WidthPixels(), whole.HeightPixels()), whole_(whole), stops_(stops) {}
    // The flag is read before the line is counted, so the line that raises it is not among those
    // after the stop. The count runs over all bands, but only the first may raise the flag: if the
    // others have brought it past the limit, the first band's next line does so. Nothing is passed
    // on to the base class, so these lines are not recorded.
    void Line(float, float, float, float, Rgb) override {
      if (whole_.stop_.load()) ++whole_.LinesAfterStop;
      if (++whole_.Lines >= whole_.stopAfter_ && stops_) whole_.stop_ = true;
    }

   private:
    CountingBands& whole_;
    bool stops_;
  };

  std::atomic<bool>& stop_;
  int stopAfter_;
};

TEST(StoppedRedraw, BandsEndWithinARunOfEntitiesOnceTheRedrawIsStopped) {
  // 40,000 lines spread over the view's height, enough to be drawn in bands.
  std::string entities;
  Pairs lines;
  // The lines lie 0.01 apart, from y = 0 to 399.99, and the window set below reaches from -1 to
  // 401, so none is left out for being out of view.
  for (int i = 0; i < 40'000; ++i) {
    const Pairs line = Line("0", 0, i / 100.0, 100, i / 100.0);
    lines.insert(lines.end(), line.begin(), line.end());
  }
  const auto drawing = Prepare(fixture::EntitiesFile(lines));
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "whole");
    std::atomic<bool> stop{false};
    // The limit of the whole run is far above the 40,000 lines there are, so its flag is never
    // raised.
    CountingBands surface(800, 800, stop, stopped ? 1000 : 1'000'000);
    ApplyScale(surface, {-1, -401, 402, 402});
    const bool whole = DrawDrawing(surface, *drawing, drawing->OwnLayerStates(), {}, &stop);
    EXPECT_EQ(whole, !stopped);
    if (!stopped) {
      // The count may exceed the number of lines, as a line can be drawn in more than one band.
      EXPECT_GE(surface.Lines.load(), 40'000);
      continue;
    }
    // Each of the four threads looks at the token at least once a run of 64
    // entities; until the first band stops it, the others draw on.
    EXPECT_LE(surface.LinesAfterStop.load(), 4 * 64);
    // The other threads may draw any number of lines before the first band raises the flag, so
    // this bound is a loose one: above the limit of 1,000, but only a quarter of the drawing.
    EXPECT_LT(surface.Lines.load(), 10'000);
  }
}

}  // namespace
