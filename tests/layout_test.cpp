// Layout sheets: how their LAYOUT objects and block records are read, and how
// a sheet draws its viewports' model space, on the recording surface.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dxf/layout_reading.h"
#include "render/layout_drawing.h"
#include "render/recording_surface.h"
#include "tests/dxf_fixture.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// The handle matters as much as the name: a viewport lists its frozen layers by handle, in group
// 341.
Pairs LayerEntry(const std::string& name, const std::string& handle) {
  return {{0, "LAYER"}, {5, handle}, {2, name}, {70, "0"}, {62, "7"}};
}

// The 340 points at the layout, whose own 330 points back at this record's handle. The name is
// what ties the record to a BLOCK, so all three must agree for a sheet to find its contents.
Pairs BlockRecord(const std::string& handle, const std::string& name, const std::string& layout) {
  return {{0, "BLOCK_RECORD"}, {5, handle}, {2, name}, {340, layout}};
}

// A LAYOUT object as CAD programs write it: the owner's 330 and the page
// setup's name 1 before the AcDbLayout part, whose own 1 and 330 count.
Pairs LayoutObject(const std::string& handle, const std::string& name, int tab, const std::string& record,
                   const std::string& width = "297", const std::string& height = "210") {
  // Groups 40 and 41 are the margins that shift the paper's lower left corner to (-7.5, -20); 44
  // and 45 are its full width and height, margins included.
  return {{0, "LAYOUT"},   {5, handle},        {330, "1A"},         {100, "AcDbPlotSettings"}, {1, "Setup"},
          {40, "7.5"},     {41, "20"},         {42, "7.5"},         {43, "20"},               {44, width},
          {45, height},    {72, "1"},          {100, "AcDbLayout"}, {1, name},                {71, std::to_string(tab)},
          {330, record}};
}

// A viewport on the sheet: centre, size, view centre, view height and twist; id 2 unless given.
Pairs Viewport(double cx, double cy, double size, double viewX, double viewY, double viewHeight, double twist = 0,
               const std::string& id = "2", Pairs more = {}) {
  // Seventeen significant digits bring any double back unchanged, and the exponent form keeps
  // 1e-300 from turning into 0, as std::to_string would make it. The longest such text is about 24
  // characters, so 40 are enough.
  const auto text = [](double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return std::string(buffer);
  };
  // One size serves as width and height, so each window is square. The extra pairs come last, so a
  // group given again there, such as a 68 of 0, follows the default and is the one that counts.
  return Concat({{{0, "VIEWPORT"}, {8, "FRAMES"}, {10, text(cx)}, {20, text(cy)}, {40, text(size)}, {41, text(size)},
                  {68, "1"}, {69, id}, {12, text(viewX)}, {22, text(viewY)}, {45, text(viewHeight)}, {51, text(twist)}},
                 more});
}

// A drawing of model entities on layers A (handle 11) and B (12), one sheet
// "Sheet" (its block "*Paper_Space0") holding `sheet`, and the model
// layout, which is not listed.
std::string SheetFile(const Pairs& model, const Pairs& sheet, const Pairs& activeSheet = {}) {
  // The layouts are written in the order Model, Sheet, Active, with tabs 0, 2 and 1, so a reader
  // that kept file order would be caught. What goes on the active sheet stands among the ENTITIES
  // beside the model and needs a 67 of 1 to be told from it; what goes on "Sheet" stands inside
  // its block.
  return Dxf(Concat({{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}},
                     LayerEntry("0", "10"), LayerEntry("A", "11"), LayerEntry("B", "12"), LayerEntry("FRAMES", "13"),
                     {{0, "ENDTAB"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}},
                     BlockRecord("1F", "*Model_Space", "22"), BlockRecord("1E", "*Paper_Space", "1D"),
                     BlockRecord("30", "*Paper_Space0", "31"),
                     {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "*Paper_Space0"}},
                     sheet,
                     {{0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}, model, activeSheet,
                     {{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}},
                     LayoutObject("22", "Model", 0, "1F"), LayoutObject("31", "Sheet", 2, "30"),
                     LayoutObject("1D", "Active", 1, "1E"),
                     {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// It lies off the origin so that a viewport's scale and twist move its centre as well as change
// its radius.
const Pairs kModelCircle = {{0, "CIRCLE"}, {8, "A"}, {10, "10"}, {20, "0"}, {40, "5"}};

// Loads a drawing, prepares it and records what drawing one of its sheets calls. The constructor
// moves the drawing and the layer table out of the loaded member, so tests must read the model,
// its layouts and its problems through the prepared one. The loaded member is declared first
// because members are initialised in that order.
struct Sheet {
  explicit Sheet(const std::string& text)
      : loaded(fixture::LoadText(text)),
        prepared(std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable))) {
    // Sheet point (x, y) is surface point (x, -y); the whole of 0..400 shows.
    surface.SetScaleLeft(-100);
    // Surface y from -400 to 200 is sheet y from 400 down to -200, and x runs from -100 to 500, so
    // the windows used here at (200, 150) and (200, 300) lie wholly in view.
    surface.SetScaleTop(-400);
    surface.SetScaleWidth(600);
    surface.SetScaleHeight(600);
  }
  // Each draw starts from an empty recording, so counts never add up over several draws. A name
  // that is not found fails the test and then asks for index 99, which no drawing here has. The
  // calls are returned as a copy that later draws leave alone.
  std::vector<SurfaceCall> Draw(const std::string& layout = "Sheet") {
    surface.Calls.clear();
    const auto index = FindLayout(prepared->Model(), layout);
    EXPECT_TRUE(index) << layout;
    DrawLayout(surface, *prepared, index.value_or(99), prepared->OwnLayerStates(), {}, SheetLook::Plain);
    return surface.Calls;
  }
  // This draws "Sheet" afresh every time. To look at other calls of the same draw, or at another
  // sheet, ask the surface itself after drawing.
  std::vector<SurfaceCall> Named(const std::string& name) {
    Draw();
    return surface.CallsNamed(name);
  }
  fixture::Loaded loaded;
  std::unique_ptr<PreparedDrawing> prepared;
  RecordingSurface surface;
};

// Looks for part of a message, so the tests depend on a few telling words and not on the whole
// wording.
bool Mentions(const std::vector<LoadProblem>& problems, const std::string& words) {
  for (const LoadProblem& problem : problems)
    if (problem.Message.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace

// The file holds three LAYOUT objects. The one whose record is the model space is dropped, and the
// other two come out by tab, though the file has them the other way round.
TEST(LayoutReading, SheetsAreListedInTabOrderWithTheirPaperAndBlocks) {
  const fixture::Loaded loaded = fixture::LoadText(SheetFile({}, {}));
  const std::vector<DxfLayout>& layouts = loaded.Drawing.Layouts;
  ASSERT_EQ(layouts.size(), 2u) << "the model space's own layout is not a sheet";
  EXPECT_EQ(layouts[0].Name, "Active");
  EXPECT_TRUE(layouts[0].Active);
  EXPECT_EQ(layouts[1].Name, "Sheet") << "the AcDbLayout part's name, not the page setup's";
  EXPECT_EQ(layouts[1].BlockName, "*Paper_Space0");
  EXPECT_FALSE(layouts[1].Active);
  EXPECT_EQ(layouts[1].PaperWidth, 297);
  EXPECT_EQ(layouts[1].PaperHeight, 210);
  EXPECT_TRUE(loaded.Drawing.Problems.empty()) << loaded.Drawing.Problems[0].Message;
  // The paper lies about the origin as its margins place it.
  const Box paper = PaperBox(layouts[1]);
  // The origin is the corner of the printable area, so the paper starts one margin before it: 297
  // - 7.5 = 289.5 across and 210 - 20 = 190 up.
  EXPECT_DOUBLE_EQ(paper.MinX, -7.5);
  EXPECT_DOUBLE_EQ(paper.MinY, -20);
  EXPECT_DOUBLE_EQ(paper.MaxX, 289.5);
  EXPECT_DOUBLE_EQ(paper.MaxY, 190);
}

// The link can break in two places: the layout's 330 finds no record, or the record's name finds
// no block. Either way the sheet must stay listed under its name, and the report must say which
// link failed.
TEST(LayoutReading, BrokenLinksKeepTheSheetWithALineInTheReport) {
  const struct {
    const char* name;
    Pairs records, objects;
    const char* reported;
  } cases[] = {
      {"no block record of its handle", {}, LayoutObject("31", "Lost", 1, "99"), "names no block record"},
      {"a record whose block is not defined", BlockRecord("30", "*Paper_Space7", "31"),
       LayoutObject("31", "Lost", 1, "30"), "is not defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fixture::Loaded loaded = fixture::LoadText(Dxf(Concat(
        {{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}}, c.records,
         {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}}, c.objects, {{0, "ENDSEC"}, {0, "EOF"}}})));
    ASSERT_EQ(loaded.Drawing.Layouts.size(), 1u);
    EXPECT_EQ(loaded.Drawing.Layouts[0].Name, "Lost");
    EXPECT_TRUE(Mentions(loaded.Drawing.Problems, c.reported));
    // Drawn, with nothing on it.
    PreparedDrawing prepared(loaded.Drawing, loaded.Reader.LayerTable);
    RecordingSurface surface;
    EXPECT_TRUE(DrawLayout(surface, prepared, 0, prepared.OwnLayerStates()));
    EXPECT_TRUE(surface.CallsNamed("Line").empty());
  }
}

// With no LAYOUT object in the file, a single active sheet stands in, and its extents are the
// header's $PLIMMIN to $PLIMMAX. The paper line from (0, 0) to (5, 0) lies inside them and so does
// not widen the result.
TEST(LayoutReading, AFileOlderThanLayoutsHasOneSheetOfItsPaperLimits) {
  const fixture::Loaded loaded = fixture::LoadText(Dxf(
      {{0, "SECTION"}, {2, "HEADER"}, {9, "$PLIMMIN"}, {10, "-1"}, {20, "-2"}, {9, "$PLIMMAX"}, {10, "420"},
       {20, "297"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {67, "1"}, {11, "5"}, {0, "ENDSEC"},
       {0, "EOF"}}));
  ASSERT_EQ(loaded.Drawing.Layouts.size(), 1u);
  const DxfLayout& sheet = loaded.Drawing.Layouts[0];
  EXPECT_TRUE(sheet.Active);
  // The drawing is copied here, not moved, because the sheet above is a reference into the loaded
  // one and is still needed below.
  PreparedDrawing prepared(loaded.Drawing, loaded.Reader.LayerTable);
  const Box extents = SheetExtents(prepared, sheet);
  EXPECT_EQ(extents.MinX, -1);
  EXPECT_EQ(extents.MinY, -2);
  EXPECT_EQ(extents.MaxX, 420);
  EXPECT_EQ(extents.MaxY, 297);
}

// The scale is the window's height over the view height, so 100 / 50 = 2 puts the circle 10 * 2 =
// 20 right of the window's centre, at 220, with radius 10. A twist turns the model
// counterclockwise about that centre: a quarter turn carries the same 20 upwards, to (200, 170).
TEST(LayoutDrawing, AViewportPlacesTheModelByItsScaleCentreAndTwist) {
  // A circle of radius 5 about (10, 0), seen about the model's origin
  // through a window 100 wide centred on (200, 150).
  const struct {
    const char* name;
    double viewHeight, twist;
    double x, y, radius;  // on the sheet
  } cases[] = {
      {"scale 1", 100, 0, 210, 150, 5},
      {"scale 2", 50, 0, 220, 150, 10},
      {"scale 1/2", 200, 0, 205, 150, 2.5},
      {"scale 2 turned a quarter", 50, 90, 200, 170, 10},
      {"scale 1 turned half round", 100, 180, 190, 150, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet sheet(SheetFile(kModelCircle, Viewport(200, 150, 100, 0, 0, c.viewHeight, c.twist)));
    const std::vector<SurfaceCall> circles = sheet.Named("Circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].Args[0], c.x, 1e-3);
    // Surface y is sheet y negated, as in every expected call in these tests.
    EXPECT_NEAR(circles[0].Args[1], -c.y, 1e-3);
    EXPECT_NEAR(circles[0].Args[2], c.radius, 1e-3);
  }
}

TEST(LayoutDrawing, TheWindowIsCutToItsFrameAndPassesOverWhatLiesOutside) {
  const Pairs model = Concat({kModelCircle, {{0, "LINE"}, {8, "A"}, {10, "500"}, {20, "0"}, {11, "510"}, {21, "0"}}});
  Sheet sheet(SheetFile(model, Viewport(200, 150, 100, 0, 0, 100)));
  const std::vector<SurfaceCall> calls = sheet.Draw();
  const std::vector<SurfaceCall> clips = sheet.surface.CallsNamed("Clip");
  ASSERT_EQ(clips.size(), 2u) << "set for the window, then ended";
  // The window spans 150 to 250 across and 100 to 200 up the sheet. Its corners come as x, y pairs
  // starting at the lower left, with y negated.
  EXPECT_EQ(clips[0].Args, (std::vector<double>{150, -100, 250, -100, 250, -200, 150, -200}));
  EXPECT_TRUE(clips[1].Args.empty());
  // The model's line at x = 500 lies 300 beyond the window: only the frame's four sides are drawn.
  EXPECT_EQ(sheet.surface.CallsNamed("Line").size(), 4u);
  // A position stays 0 if its call never comes, so a missing circle fails the first comparison
  // below instead of passing unnoticed.
  size_t clipAt = 0, circleAt = 0, endAt = 0;
  for (size_t k = 0; k < calls.size(); ++k) {
    // A Clip with arguments starts the cut, and one without ends it.
    if (calls[k].Name == "Clip") (calls[k].Args.empty() ? endAt : clipAt) = k;
    if (calls[k].Name == "Circle") circleAt = k;
  }
  EXPECT_LT(clipAt, circleAt);
  EXPECT_LT(circleAt, endAt) << "the model is drawn within the clip";
}

// The 341 of the first window names layer B by its handle, 12. That window shows A's circle alone
// and the second shows both, which makes three.
TEST(LayoutDrawing, LayersFrozenInAViewportAreLeftOutOfItAlone) {
  const Pairs model = Concat({kModelCircle, {{0, "CIRCLE"}, {8, "B"}, {10, "-10"}, {20, "0"}, {40, "5"}}});
  Sheet sheet(SheetFile(model, Concat({Viewport(200, 150, 100, 0, 0, 100, 0, "2", {{341, "12"}}),
                                       Viewport(200, 300, 100, 0, 0, 100, 0, "3")})));
  const std::vector<SurfaceCall> circles = sheet.Named("Circle");
  ASSERT_EQ(circles.size(), 3u) << "B is left out of the first window, not of the second";
  EXPECT_NEAR(circles[0].Args[0], 210, 1e-3);
  EXPECT_NEAR(circles[0].Args[1], -150, 1e-3);
  // Layouts are in tab order, so index 1 is "Sheet", and its first viewport is the one with the
  // frozen layer. The handle must come back as the layer's name.
  const std::vector<std::string> frozen =
      FrozenLayerNames(*SheetViewports(sheet.prepared->Model(), sheet.prepared->Model().Layouts[1])[0],
                       sheet.prepared->Layers());
  EXPECT_EQ(frozen, std::vector<std::string>{"B"});
}

// No case may draw the model or set a clip, but most still show their frame. The frame is missing
// for the sheet's own view and for a size of 0 or NaN, while a negative size still gives four
// sides. Being switched off, or being the sheet's own view, is no fault and must leave the report
// empty.
TEST(LayoutDrawing, TheSheetsOwnViewAndUnsoundViewportsShowNoModel) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Pairs viewport;
    bool frame;             // whether its frame is drawn
    const char* reported;   // a line of the load report, or nullptr
  } cases[] = {
      {"the sheet's own view (id 1)", Viewport(200, 150, 100, 0, 0, 100, 0, "1"), false, nullptr},
      {"off (status 0)", Concat({Viewport(200, 150, 100, 0, 0, 100), {{68, "0"}}}), true, nullptr},
      {"a size of 0", Viewport(200, 150, 0, 0, 0, 100), false, "its size is not above 0"},
      {"a negative size", Viewport(200, 150, -100, 0, 0, 100), true, "its size is not above 0"},
      {"a size of NaN", Viewport(200, 150, kNaN, 0, 0, 100), false, "its size"},
      {"a size of 1e308", Viewport(200, 150, 1e308, 0, 0, 100), true, "no sound number"},
      {"a view height of 0", Viewport(200, 150, 100, 0, 0, 0), true, "view height is not above 0"},
      {"a negative view height", Viewport(200, 150, 100, 0, 0, -5), true, "view height is not above 0"},
      {"a view height of 1e308", Viewport(200, 150, 100, 0, 0, 1e308), true, "no sound number"},
      {"a view height of 1e-300", Viewport(200, 150, 100, 0, 0, 1e-300), true, "past any view"},
      {"a twist of 1e308", Viewport(200, 150, 100, 0, 0, 100, 1e308), true, "no sound number"},
      {"a view from the side", Concat({Viewport(200, 150, 100, 0, 0, 100), {{16, "1"}, {36, "0"}}}), true,
       "other than above"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet sheet(SheetFile(kModelCircle, c.viewport));
    // This check does the drawing; the two after it read the same recording, so it has to come
    // first.
    EXPECT_TRUE(sheet.Named("Circle").empty());
    EXPECT_TRUE(sheet.surface.CallsNamed("Clip").empty());
    EXPECT_EQ(sheet.surface.CallsNamed("Line").size(), c.frame ? 4u : 0u);
    if (c.reported) EXPECT_TRUE(Mentions(sheet.prepared->Model().Problems, c.reported));
    else EXPECT_TRUE(sheet.prepared->Model().Problems.empty());
  }
  // A twist that is no number is no twist, as any position that is none.
  Sheet untwisted(SheetFile(kModelCircle, Viewport(200, 150, 100, 0, 0, 100, kNaN)));
  ASSERT_EQ(untwisted.Named("Circle").size(), 1u);
  EXPECT_NEAR(untwisted.surface.CallsNamed("Circle")[0].Args[0], 210, 1e-3);
}

// Both entities stand among the ENTITIES with a 67 of 1, which puts them on the active sheet and
// not in the model. The view height of 50 in a window of 100 doubles the circle's radius from 5 to
// 10.
TEST(LayoutDrawing, TheActiveSheetHoldsTheTopLevelEntitiesOnPaper) {
  const Pairs line = {{0, "LINE"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "50"}, {21, "0"}};
  const Pairs onPaper = Concat({line, Viewport(200, 150, 100, 0, 0, 50), {{67, "1"}}});
  Sheet sheet(SheetFile(kModelCircle, {}, onPaper));
  sheet.Draw("Active");
  EXPECT_EQ(sheet.surface.CallsNamed("Line").size(), 5u) << "its line and the window's frame";
  ASSERT_EQ(sheet.surface.CallsNamed("Circle").size(), 1u);
  EXPECT_NEAR(sheet.surface.CallsNamed("Circle")[0].Args[2], 10, 1e-3);
  // The new draw clears the recording, so the active sheet's five lines are not counted here.
  sheet.Draw("Sheet");
  EXPECT_TRUE(sheet.surface.CallsNamed("Line").empty()) << "the other sheet holds none of them";
}

// Two drawings that could make the work explode. The first has far more viewports than
// kMostViewportsDrawn, which limits how many show the model but not how many get a frame. The
// second has a block that inserts itself, where drawing must end with the model shown just once.
TEST(LayoutDrawing, ManyViewportsAndASheetThatInsertsItselfEndInBoundedWork) {
  Pairs many;
  for (int k = 0; k < 100'000; ++k) {
    // Ids start at 2, since a viewport with id 1 is the sheet's own view and would show nothing.
    const Pairs one = Viewport(200, 150, 100, 0, 0, 100, 0, std::to_string(k + 2));
    many.insert(many.end(), one.begin(), one.end());
  }
  Sheet crowded(SheetFile(kModelCircle, many));
  EXPECT_EQ(crowded.Named("Circle").size(), kMostViewportsDrawn) << "the model in the first few windows alone";
  EXPECT_EQ(crowded.surface.CallsNamed("Line").size(), 100'000u * 4) << "every frame is drawn";

  Sheet itself(SheetFile(kModelCircle, Concat({Viewport(200, 150, 100, 0, 0, 100),
                                               {{0, "INSERT"}, {2, "*Paper_Space0"}, {10, "1"}, {20, "1"}}})));
  EXPECT_EQ(itself.Named("Circle").size(), 1u);
}

// Each boundary has handle 40, so the same flag and handle fit them all. The boundary replaces the
// frame as the clip only if the flag is set and the handle leads to a closed shape with an area;
// otherwise the rectangle is used, and the report says so unless the flag was not set.
TEST(LayoutDrawing, AViewportIsCutToTheBoundaryItsHandleNamesOrElseToItsFrame) {
  const Pairs triangle = {{0, "LWPOLYLINE"}, {5, "40"}, {8, "FRAMES"}, {90, "3"}, {70, "1"}, {10, "160"},
                          {20, "110"},       {10, "240"}, {20, "110"},  {10, "200"}, {20, "190"}};
  // The triangle's own corners with the closed flag, group 70, at 0, so nothing but the missing
  // closing side can cause the refusal.
  const Pairs openPath = {{0, "LWPOLYLINE"}, {5, "40"}, {8, "FRAMES"}, {90, "3"}, {70, "0"}, {10, "160"},
                          {20, "110"},       {10, "240"}, {20, "110"},  {10, "200"}, {20, "190"}};
  // This one is closed, but its corners (160, 110), (200, 150) and (240, 190) all lie on one
  // straight line and enclose nothing.
  const Pairs inALine = {{0, "LWPOLYLINE"}, {5, "40"}, {8, "FRAMES"}, {90, "3"}, {70, "1"}, {10, "160"},
                         {20, "110"},       {10, "200"}, {20, "150"},  {10, "240"}, {20, "190"}};
  const Pairs circle = {{0, "CIRCLE"}, {5, "40"}, {8, "FRAMES"}, {10, "200"}, {20, "150"}, {40, "40"}};
  const Pairs line = {{0, "LINE"}, {5, "40"}, {8, "FRAMES"}, {10, "160"}, {20, "110"}, {11, "240"}, {21, "190"}};
  // Value 65536 in group 90 turns clipping to a boundary on, and 340 names the entity to use.
  const Pairs clipped = {{90, "65536"}, {340, "40"}};
  const std::vector<double> frame = {150, -100, 250, -100, 250, -200, 150, -200};
  struct Case {
    const char* what;
    Pairs boundary, flagsAndHandle;
    bool cutToBoundary;
    const char* reported;  // nullptr for nothing in the report
  };
  const std::vector<Case> cases = {
      {"a closed triangle", triangle, clipped, true, nullptr},
      {"a circle", circle, clipped, true, nullptr},
      {"a handle that names nothing", triangle, {{90, "65536"}, {340, "99"}}, false, "cut to its rectangle"},
      {"an open polyline", openPath, clipped, false, "cut to its rectangle"},
      {"a polyline of no area", inALine, clipped, false, "cut to its rectangle"},
      {"a line, which bounds nothing", line, clipped, false, "cut to its rectangle"},
      {"the flag without a handle", triangle, {{90, "65536"}}, false, "names no clipping boundary"},
      {"a handle without the flag", triangle, {{90, "0"}, {340, "40"}}, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet sheet(SheetFile(kModelCircle, Concat({c.boundary, Viewport(200, 150, 100, 0, 0, 100, 0, "2", c.flagsAndHandle)})));
    const std::vector<SurfaceCall> clips = sheet.Named("Clip");
    // There are two calls in every case, one to set the clip and one to end it, since a refused
    // boundary still leaves the rectangle to cut to.
    ASSERT_EQ(clips.size(), 2u);
    const std::vector<double>& outline = clips[0].Args;
    // For a refused boundary this demands exactly the rectangle. For an accepted one it shows only
    // that the outline is another, so the outlines themselves are checked after the loop.
    EXPECT_EQ(outline == frame, !c.cutToBoundary);
    if (c.reported) {
      EXPECT_TRUE(Mentions(sheet.prepared->Model().Problems, c.reported));
    } else {
      EXPECT_FALSE(Mentions(sheet.prepared->Model().Problems, "rectangle"));
    }
  }
  Sheet inTriangle(SheetFile(kModelCircle, Concat({triangle, Viewport(200, 150, 100, 0, 0, 100, 0, "2", clipped)})));
  EXPECT_EQ(inTriangle.Named("Clip")[0].Args, (std::vector<double>{160, -110, 240, -110, 200, -190}));
  // Every point of the circle's outline on it, close enough together to pass for it at any zoom of the sheet.
  Sheet inCircle(SheetFile(kModelCircle, Concat({circle, Viewport(200, 150, 100, 0, 0, 100, 0, "2", clipped)})));
  const std::vector<double> round = inCircle.Named("Clip")[0].Args;
  // The outline is a flat list of x and y in turn, so 64 points make 128 numbers.
  ASSERT_GE(round.size(), 2 * 64u);
  // The circle's centre (200, 150) is (200, -150) on the surface, hence the plus, and each point
  // must lie 40 from it.
  for (size_t k = 0; k + 1 < round.size(); k += 2) EXPECT_NEAR(std::hypot(round[k] - 200, round[k + 1] + 150), 40, 1e-3);
}
