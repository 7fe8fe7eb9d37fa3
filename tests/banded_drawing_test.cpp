// Drawing in bands on several threads gives the image one thread gives,
// pixel for pixel; the grid of entity boxes finds every entity a view meets.

#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "dxf/parallel_load.h"
#include "raster/qt_painting.h"
#include "raster/raster_surface.h"
#include "render/banded_drawing.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"
#include "view/fit_view.h"

using namespace DXF;

namespace {

std::unique_ptr<PreparedDrawing> Prepare(const std::string& text) {
  fixture::Loaded loaded = fixture::LoadText(text);
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
}

// Prepared in parts on `threads` threads, whatever its size.
std::unique_ptr<PreparedDrawing> PrepareOnThreads(const std::string& text, int threads) {
  fixture::Loaded loaded = fixture::LoadText(text);
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                           TextSettings{}, threads);
}

std::string FileText(const std::filesystem::path& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
    std::fclose(file);
  }
  return text;
}

// Entities of every look that crosses the edges of bands: thin, dashed and
// wide lines, wide polylines, circles and arcs of any size, filled
// triangles, texts and points, at random over a square of 1000 units, each
// within `reach` of its first point; with `lateLayers`, every 4999th on a
// layer of its own, which no entity before it names.
std::string CrowdedDrawing(unsigned seed, int count, double reach = 1000, bool lateLayers = false) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(0, 1000), near(0, reach), size(0, reach * 0.3);
  std::uniform_int_distribution<int> kind(0, 6), color(1, 255);
  const char* linetypes[] = {"CONTINUOUS", "DASHED", "DOT"};
  const char* layers[] = {"WALLS", "DOORS", "0", "TEXTS", "GRID"};
  fixture::Pairs pairs;
  double x = 0, y = 0;
  // The first point of an entity (codes 10, 20), and others within reach of it.
  const auto first = [&] {
    x = place(random), y = place(random);
    pairs.insert(pairs.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}});
  };
  const auto nearby = [&](int code) {
    pairs.insert(pairs.end(), {{code, std::to_string(x + near(random))}, {code + 10, std::to_string(y + near(random))}});
  };
  const auto add = [&](const fixture::Pairs& more) { pairs.insert(pairs.end(), more.begin(), more.end()); };
  for (int i = 0; i < count; ++i) {
    const std::string layer = lateLayers && i % 4999 == 4998 ? "LATE_" + std::to_string(i) : layers[i % 5];
    const std::string colour = std::to_string(color(random));
    switch (kind(random)) {
      case 0:
        add({{0, "LINE"}, {8, layer}, {6, linetypes[i % 3]}, {62, colour}});
        first(), nearby(11);
        break;
      case 1:
        add({{0, "CIRCLE"}, {8, layer}, {6, linetypes[i % 3]}, {62, colour}});
        first(), add({{40, std::to_string(size(random))}});
        break;
      case 2:
        add({{0, "ARC"}, {8, layer}, {62, colour}});
        first(), add({{40, std::to_string(size(random))}, {50, "30"}, {51, "250"}});
        break;
      case 3:
        add({{0, "SOLID"}, {8, layer}, {62, colour}});
        first(), nearby(11), nearby(12);
        break;
      case 4:
        add({{0, "TEXT"}, {8, layer}, {62, colour}});
        first(), add({{40, "12"}, {50, std::to_string(place(random))}, {1, std::to_string(i) + " at a band edge"}});
        break;
      case 5:
        add({{0, "POLYLINE"}, {8, layer}, {62, colour}, {66, "1"}, {40, "6"}, {41, "6"}, {0, "VERTEX"}, {8, layer}});
        first(), add({{0, "VERTEX"}, {8, layer}}), nearby(10), add({{0, "SEQEND"}});
        break;
      default:
        add({{0, "POINT"}, {8, layer}, {62, colour}});
        first();
    }
  }
  return fixture::EntitiesFile(pairs);
}

// A block of a few lines inserted in a grid of many cells, inserting itself:
// more copies than the block budget of one redraw allows.
std::string BudgetBreakingDrawing() {
  return fixture::Dxf({{0, "SECTION"}, {2, "BLOCKS"},
                       {0, "BLOCK"}, {8, "0"}, {2, "SELF"}, {70, "0"}, {10, "0"}, {20, "0"},
                       {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
                       {0, "CIRCLE"}, {8, "0"}, {10, "0.5"}, {20, "0.5"}, {40, "0.4"},
                       {0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "0"}, {20, "0"}, {41, "0.1"}, {42, "0.1"},
                       {70, "10"}, {71, "10"}, {44, "1"}, {45, "1"},
                       {0, "ENDBLK"}, {8, "0"},
                       {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                       {0, "INSERT"}, {8, "0"}, {2, "SELF"}, {10, "0"}, {20, "0"}, {70, "30"}, {71, "30"},
                       {44, "1.1"}, {45, "1.1"},
                       {0, "ENDSEC"}, {0, "EOF"}});
}

enum class View { Fitted, ZoomedToATenth };

struct Look {
  View Shown = View::Fitted;
  Antialiasing Smoothing = Antialiasing::Off;
  ColorChoice Colors;
};

QImage Drawn(const PreparedDrawing& drawing, int threads, const Look& look, int width = 320, int height = 240) {
  RasterSurface surface(width, height);
  surface.SetDrawThreads(threads);
  surface.SetAntialiasing(look.Smoothing);
  (void)FitToExtents(surface, drawing);
  if (look.Shown == View::ZoomedToATenth) {
    const UserScale fit = ScaleOf(surface);
    if (const auto zoomed = ZoomScaleAbout(fit, 0.1, fit.Left + fit.Width * 0.4, fit.Top + fit.Height * 0.6))
      ApplyScale(surface, *zoomed);
  }
  DrawDrawing(surface, drawing, "", look.Colors);
  return surface.Image().copy();
}

// How two images of one size differ: empty when they do not.
std::string Difference(const QImage& a, const QImage& b) {
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      if (differing++ == 0) firstX = x, firstY = y;
    }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ, the first at " + std::to_string(firstX) + ", " +
         std::to_string(firstY);
}

void ExpectSameInBands(const PreparedDrawing& drawing, const std::string& name) {
  const Look looks[] = {
      {View::Fitted, Antialiasing::Off, {}},
      {View::ZoomedToATenth, Antialiasing::Off, {}},
      {View::Fitted, Antialiasing::On, {}},
      {View::Fitted, Antialiasing::Off, {ColorScheme::Cad, Background::Black}},
  };
  for (const Look& look : looks) {
    const QImage single = Drawn(drawing, 1, look);
    // Something is drawn, or the comparison would show nothing.
    ASSERT_NE(single, Drawn(Prepare(fixture::EntitiesFile({})).operator*(), 1, look)) << name;
    for (const int threads : {2, 3, 8}) {
      const QImage banded = Drawn(drawing, threads, look);
      EXPECT_EQ(Difference(single, banded), "")
          << name << " on " << threads << " threads, view " << int(look.Shown) << ", smoothing "
          << int(look.Smoothing) << ", scheme " << int(look.Colors.Scheme);
    }
  }
}

}  // namespace

TEST(BandedDrawing, GivesTheImageOfOneThread) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const auto drawing = Prepare(CrowdedDrawing(seed, 400));
    ExpectSameInBands(*drawing, "crowded drawing " + std::to_string(seed));
  }
  const std::filesystem::path samples = std::filesystem::path(PELLORIN_SOURCE_DIR) / "samples";
  for (const char* name : {"floor_plan_r12.dxf", "mechanical_part_r2000.dxf", "site_plan_r2000.dxf"}) {
    const std::string text = FileText(samples / name);
    ASSERT_FALSE(text.empty()) << name;
    ExpectSameInBands(*Prepare(text), name);
  }
}

// Wide lines at random across the edges of bands, each pixel of their sides
// as the whole image has it.
TEST(BandedDrawing, WideLinesGiveTheImageOfOneThread) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> at(-20, 120);
  std::uniform_int_distribution<int> width(2, 7);
  const Look look{View::Fitted, Antialiasing::Off, {ColorScheme::Cad, Background::White}};
  for (int round = 0; round < 60; ++round) {
    fixture::Pairs pairs{{0, "POINT"}, {10, "0"}, {20, "0"}, {0, "POINT"}, {10, "100"}, {20, "100"}};
    for (int i = 0; i < 40; ++i)
      pairs.insert(pairs.end(), {{0, "LINE"}, {39, std::to_string(width(random))}, {10, std::to_string(at(random))},
                                 {20, std::to_string(at(random))}, {11, std::to_string(at(random))},
                                 {21, std::to_string(at(random))}});
    const auto drawing = Prepare(fixture::EntitiesFile(pairs));
    ASSERT_EQ(Difference(Drawn(*drawing, 1, look, 96, 72), Drawn(*drawing, 3, look, 96, 72)), "") << "round " << round;
  }
}

// The fuzzer's seeds and what it found: a construction line in a block, a
// grid of copies, extreme values, files cut short.
TEST(BandedDrawing, FuzzInputsGiveTheImageOfOneThread) {
  const std::filesystem::path fuzz = std::filesystem::path(PELLORIN_SOURCE_DIR) / "tests" / "fuzz";
  int compared = 0;
  for (const char* folder : {"seeds", "regressions"})
    for (const auto& entry : std::filesystem::directory_iterator(fuzz / folder)) {
      const auto drawing = Prepare(FileText(entry.path()));
      const Look look{View::Fitted, Antialiasing::Off, {ColorScheme::Cad, Background::White}};
      EXPECT_EQ(Difference(Drawn(*drawing, 1, look, 96, 72), Drawn(*drawing, 3, look, 96, 72)), "")
          << entry.path().filename();
      ++compared;
    }
  EXPECT_GT(compared, 10);
}

TEST(BandedDrawing, FieldFilesGiveTheImageOfOneThread) {
  const std::filesystem::path corpus = fixture::CorpusFolder();
  if (corpus.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension != ".dxf" || entry.file_size() > 4'000'000) continue;
    const auto drawing = Prepare(FileText(entry.path()));
    if (drawing->Extents().Empty()) continue;
    const Look look;
    const QImage single = Drawn(*drawing, 1, look);
    EXPECT_EQ(Difference(single, Drawn(*drawing, 4, look)), "") << entry.path().filename();
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// Bands that together spend more than a redraw's block budget could draw
// what one thread stops short of; the redraw is then made on one thread.
TEST(BandedDrawing, AtTheBlockBudgetGivesTheImageOfOneThread) {
  const auto drawing = Prepare(BudgetBreakingDrawing());
  const Look look;
  const QImage single = Drawn(*drawing, 1, look, 160, 120);
  EXPECT_EQ(Difference(single, Drawn(*drawing, 4, look, 160, 120)), "");
}

// Every entity whose box meets a view is among the grid's candidates, in
// the order of the drawing; a view of most of the drawing asks for a look at
// every entity instead.
TEST(EntityGrid, FindsEveryEntityAViewMeets) {
  const auto drawing = Prepare(CrowdedDrawing(7, 3000, 20));
  const size_t count = drawing->Model().Entities.size();
  std::mt19937 random(11);
  std::uniform_real_distribution<double> place(-100, 1100), size(1, 120);
  int narrowed = 0;
  for (int view = 0; view < 200; ++view) {
    Box box;
    const double x = place(random), y = place(random);
    box.Extend(x, y);
    box.Extend(x + size(random), y + size(random));
    std::vector<uint32_t> candidates;
    if (!drawing->Grid().Candidates(box, candidates)) continue;
    ++narrowed;
    ASSERT_TRUE(std::is_sorted(candidates.begin(), candidates.end()));
    ASSERT_EQ(std::adjacent_find(candidates.begin(), candidates.end()), candidates.end());
    for (size_t i = 0; i < count; ++i) {
      const bool listed = std::binary_search(candidates.begin(), candidates.end(), uint32_t(i));
      ASSERT_TRUE(listed || !drawing->Facts(i).Bounds.Intersects(box)) << i;
    }
  }
  EXPECT_GT(narrowed, 100);
  std::vector<uint32_t> candidates;
  EXPECT_FALSE(drawing->Grid().Candidates(drawing->Extents(), candidates));
}

// A construction line reaches every view, whatever its box; an entity of
// an absurd size is looked at everywhere rather than lost; the records that
// draw nothing are not among those a view of everything looks at.
TEST(EntityGrid, KeepsEntitiesOfNoPlace) {
  fixture::Pairs pairs;
  for (int i = 0; i < 400; ++i)
    pairs.insert(pairs.end(), {{0, "LINE"}, {8, "0"}, {10, std::to_string(i)}, {20, "0"}, {11, std::to_string(i)},
                               {21, "1"}});
  pairs.insert(pairs.end(), {{0, "XLINE"}, {8, "0"}, {10, "5000"}, {20, "5000"}, {11, "1"}, {21, "0"}});
  pairs.insert(pairs.end(), {{0, "LINE"}, {8, "0"}, {10, "-1e300"}, {20, "0"}, {11, "1e300"}, {21, "0"}});
  // Records that draw nothing themselves: a polyline's vertices, and a sheet's line.
  pairs.insert(pairs.end(), {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {8, "0"}, {10, "3"}, {20, "3"},
                             {0, "VERTEX"}, {8, "0"}, {10, "4"}, {20, "5"}, {0, "SEQEND"}, {8, "0"},
                             {0, "LINE"}, {8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "9"}, {21, "9"}});
  const auto drawing = Prepare(fixture::EntitiesFile(pairs));
  ASSERT_EQ(drawing->Model().Entities.size(), 406u);
  std::vector<uint32_t> drawnAnywhere(403);
  std::iota(drawnAnywhere.begin(), drawnAnywhere.end(), 0u);
  EXPECT_EQ(drawing->Grid().DrawnAnywhere(), drawnAnywhere) << "the lines, the construction line and the polyline";
  Box far;
  far.Extend(200.2, 0.2);
  far.Extend(200.4, 0.4);
  std::vector<uint32_t> candidates;
  ASSERT_TRUE(drawing->Grid().Candidates(far, candidates));
  EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), 200u));
  EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), 400u));
  EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), 401u));
  EXPECT_LT(candidates.size(), 20u);
}

// A large drawing's facts are worked out in parts on several threads: each
// entity's are those one thread works out.
TEST(BandedDrawing, FactsOnThreadsAreThoseOfOneThread) {
  const std::string text = CrowdedDrawing(7, int(kFewestEntitiesForThreads) + 5000, 100, true);
  ASSERT_EQ(setenv("PELLORIN_THREADS", "1", 1), 0);
  const auto alone = Prepare(text);
  ASSERT_EQ(setenv("PELLORIN_THREADS", "5", 1), 0);
  const auto parted = Prepare(text);
  ASSERT_EQ(unsetenv("PELLORIN_THREADS"), 0);
  ASSERT_EQ(alone->Model().Entities.size(), parted->Model().Entities.size());
  ASSERT_GE(alone->Model().Entities.size(), kFewestEntitiesForThreads);
  for (size_t i = 0; i < alone->Model().Entities.size(); ++i) {
    const EntityFacts &one = alone->Facts(i), &many = parted->Facts(i);
    ASSERT_TRUE(one.Bounds.MinX == many.Bounds.MinX && one.Bounds.MinY == many.Bounds.MinY &&
                one.Bounds.MaxX == many.Bounds.MaxX && one.Bounds.MaxY == many.Bounds.MaxY)
        << "entity " << i;
    ASSERT_TRUE(one.Layer == many.Layer && one.Color == many.Color && one.Block == many.Block) << "entity " << i;
  }
  // Layers are indexed in the order the list first names them, whichever part names them.
  ASSERT_EQ(alone->LayerCount(), parted->LayerCount());
  ASSERT_GT(alone->LayerCount(), 5u);
  for (size_t k = 0; k < alone->LayerCount(); ++k) EXPECT_EQ(alone->LayerName(k), parted->LayerName(k)) << k;
  EXPECT_EQ(alone->LongestTextLine(), parted->LongestTextLine());
  EXPECT_EQ(alone->Extents().MinX, parted->Extents().MinX);
  EXPECT_EQ(alone->Extents().MaxY, parted->Extents().MaxY);
  size_t found = 0;
  // The grid, worked out on threads too, finds the same entities in any view.
  EXPECT_EQ(alone->Grid().DrawnAnywhere(), parted->Grid().DrawnAnywhere());
  for (const Box& view : {Box{100, 100, 200, 150}, Box{0, 0, 1000, 40}, Box{-5000, -5000, -4000, -4000}}) {
    std::vector<uint32_t> one, many;
    const bool narrowed = alone->Grid().Candidates(view, one);
    EXPECT_EQ(narrowed, parted->Grid().Candidates(view, many));
    EXPECT_EQ(one, many) << view.MinX << ", " << view.MinY;
    found += one.size();
  }
  EXPECT_GT(found, 0u) << "some view is narrowed to candidates";
}

// Attributes take the layer and, BYBLOCK, the colour and linetype of the
// insertion they follow, however the parts of a list on threads cut their runs.
TEST(BandedDrawing, AttributesOnThreadsFollowTheirInsertions) {
  fixture::Pairs pairs;
  const int insertions = 1000;
  const std::string layers[] = {"WALLS", "DOORS", "0", "TEXTS", "GRID", "ROOMS", "STAIRS"};
  for (int i = 0; i < insertions; ++i) {
    pairs.insert(pairs.end(), {{0, "INSERT"}, {8, layers[i % 7]}, {62, std::to_string(1 + i % 9)},
                               {6, i % 2 ? "DASHED" : "CONTINUOUS"}, {66, "1"}, {2, "TAG"},
                               {10, std::to_string(i)}, {20, "0"}});
    for (int k = 0; k < i % 8; ++k)
      pairs.insert(pairs.end(), {{0, "ATTRIB"}, {8, "0"}, {62, "0"}, {6, "BYBLOCK"}, {10, std::to_string(i)},
                                 {20, "1"}, {40, "1"}, {1, "VALUE"}, {2, std::to_string(k)}});
    pairs.insert(pairs.end(), {{0, "SEQEND"}, {8, "0"}});
  }
  const std::string text = fixture::EntitiesFile(pairs);
  const auto alone = PrepareOnThreads(text, 1), parted = PrepareOnThreads(text, 6);
  size_t attributes = 0;
  for (size_t i = 0; i < alone->Model().Entities.size(); ++i) {
    if (alone->Model().Entities[i].KindId != EntityKind::Attrib) continue;
    ++attributes;
    const EntityFacts &one = alone->Facts(i), &many = parted->Facts(i);
    ASSERT_GE(one.InsertionLayer, 0) << "entity " << i;
    ASSERT_TRUE(one.InsertionLayer == many.InsertionLayer && one.Cad.Color == many.Cad.Color &&
                one.Cad.Source == many.Cad.Source && one.Cad.Style == many.Cad.Style &&
                one.Cad.StyleFromInsertion == many.Cad.StyleFromInsertion)
        << "entity " << i;
  }
  EXPECT_GT(attributes, size_t(insertions) * 3);
}

// A few entities far off, all in the first part of a list worked out on
// threads, are left to the grid's edge cells there as on one thread: a view
// of the rest still looks at the entities near it alone.
TEST(EntityGrid, FarEntitiesInOnePartStayAtTheEdgeOnThreads) {
  fixture::Pairs pairs;
  const int count = 5000;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> place(0, 1000);
  for (int i = 0; i < count; ++i) {
    // Fewer than one in two hundred lie a million units off, each side.
    const double offset = i < count / 500 ? 1e6 : i < count / 250 ? -1e6 : 0;
    const double x = place(random) + offset, y = place(random) - offset;
    pairs.insert(pairs.end(), {{0, "LINE"}, {8, "0"}, {10, std::to_string(x)}, {20, std::to_string(y)},
                               {11, std::to_string(x + 1)}, {21, std::to_string(y + 1)}});
  }
  const std::string text = fixture::EntitiesFile(pairs);
  const auto alone = PrepareOnThreads(text, 1), parted = PrepareOnThreads(text, 6);
  for (const Box& view : {Box{500, 500, 510, 510}, Box{0, 0, 30, 1000}, Box{1e6, -1e6 + 200, 1e6 + 100, -1e6 + 300}}) {
    std::vector<uint32_t> one, many;
    ASSERT_TRUE(alone->Grid().Candidates(view, one)) << view.MinX;
    ASSERT_TRUE(parted->Grid().Candidates(view, many)) << view.MinX;
    EXPECT_EQ(one, many) << view.MinX << ", " << view.MinY;
  }
  std::vector<uint32_t> near;
  ASSERT_TRUE(parted->Grid().Candidates(Box{500, 500, 510, 510}, near));
  EXPECT_LT(near.size(), 200u) << "the far entities stretched the cells over the rest";
}

// Under taskset (or a container's share of the machine) the threads follow
// the cores the process may use, not all the machine has.
TEST(BandedDrawing, ThreadsFollowTheCoresAllowed) {
  ASSERT_EQ(unsetenv("PELLORIN_THREADS"), 0);
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  size_t first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCores(), 1);
  EXPECT_EQ(AutomaticDrawThreads(1'000'000), 1);
  EXPECT_EQ(LoadThreadCount(0, size_t(100) << 20), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&before));
}

TEST(BandedDrawing, ThreadCounts) {
  ASSERT_EQ(setenv("PELLORIN_THREADS", "3", 1), 0);
  EXPECT_EQ(AutomaticDrawThreads(1'000'000), 3);
  EXPECT_EQ(AutomaticDrawThreads(kFewestEntitiesForThreads - 1), 1);
  ASSERT_EQ(setenv("PELLORIN_THREADS", "99", 1), 0);
  EXPECT_EQ(AutomaticDrawThreads(1'000'000), 8);
  EXPECT_EQ(UnattendedDrawThreads(1'000'000), 16);
  ASSERT_EQ(setenv("PELLORIN_THREADS", "three", 1), 0);
  EXPECT_GE(AutomaticDrawThreads(1'000'000), 1);
  EXPECT_LE(AutomaticDrawThreads(1'000'000), 8);
  ASSERT_EQ(unsetenv("PELLORIN_THREADS"), 0);
  // Bands cover every row once, however many are asked for.
  struct Case {
    int Rows, Bands;
    std::vector<int> Edges;
  };
  for (const Case& c : {Case{10, 3, {0, 3, 6, 10}}, Case{2, 8, {0, 1, 2}}, Case{0, 4, {0, 0}}, Case{5, 1, {0, 5}}})
    EXPECT_EQ(BandEdges(c.Rows, c.Bands), c.Edges) << c.Rows << " rows, " << c.Bands << " bands";
}


// A redraw splits its rows so that each band takes the share of the time
// the rows took last: the dense rows go to narrower bands, a pan moves the
// times with the rows (rows new to the view count the mean), every band
// keeps a row, and a view of another scale, or none before, gets twice as
// many bands of equal height.
TEST(BandedDrawing, BandsShareOutTheTimeTheLastRedrawTook) {
  const BandTimes last{{0, 50, 100}, {0.009, 0.002}, 0, 1};
  struct Case {
    const char* What;
    int Rows, Bands;
    double Top, UnitsPerRow;
    BandTimes Last;
    std::vector<int> Edges;
  };
  const Case cases[] = {
      {"the time in the top half", 100, 2, 0, 1, last, {0, 31, 100}},
      {"the view moved 50 rows up, the top half now new", 100, 2, 50, 1, last, {0, 66, 100}},
      {"the view moved 50 rows down", 100, 2, -50, 1, last, {0, 60, 100}},
      {"a zoom", 100, 2, 0, 2, last, {0, 25, 50, 75, 100}},
      {"no redraw before", 100, 2, 0, 1, {}, {0, 25, 50, 75, 100}},
      {"a band that took nothing", 6, 3, 0, 1, {{0, 3, 6}, {1, 0}, 0, 1}, {0, 2, 3, 6}},
      {"more bands than rows took", 3, 3, 0, 1, {{0, 1, 3}, {0, 5}, 0, 1}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BalancedBandEdges(c.Rows, c.Bands, c.Top, c.UnitsPerRow, c.Last), c.Edges) << c.What;
}

// The bands clear their own rows, to the surface's background, and leave
// alone the last picture that another holds, as the window holds what it shows.
TEST(BandedDrawing, BandsClearTheirRowsAndLeaveThePictureShownAlone) {
  const auto drawing = Prepare(CrowdedDrawing(9, 600));
  RasterSurface banded(320, 240), single(320, 240);
  banded.SetDrawThreads(3);
  single.SetDrawThreads(1);
  for (RasterSurface* surface : {&banded, &single}) {
    surface->SetBackColor(QColor(20, 40, 60));
    (void)FitToExtents(*surface, *drawing);
    DrawDrawing(*surface, *drawing, "");
  }
  EXPECT_EQ(Difference(single.Image(), banded.Image()), "") << "the first picture";
  const QImage shown = banded.Image(), shownCopy = shown.copy();
  for (RasterSurface* surface : {&banded, &single}) {
    const UserScale fit = ScaleOf(*surface);
    ApplyScale(*surface, {fit.Left + fit.Width * 0.3f, fit.Top, fit.Width, fit.Height});
    DrawDrawing(*surface, *drawing, "");
  }
  EXPECT_EQ(Difference(single.Image(), banded.Image()), "") << "the view moved";
  EXPECT_EQ(Difference(shown, shownCopy), "") << "the picture shown before";
}

// Redraws of one surface, whose bands follow the times of the one before,
// still give the image of one thread: the view fitted, then moved.
TEST(BandedDrawing, BandsSplitByTheLastRedrawGiveTheImageOfOneThread) {
  const auto drawing = Prepare(CrowdedDrawing(5, 600));
  RasterSurface banded(320, 240), single(320, 240);
  banded.SetDrawThreads(3);
  single.SetDrawThreads(1);
  for (RasterSurface* surface : {&banded, &single}) (void)FitToExtents(*surface, *drawing);
  for (int redraw = 0; redraw < 4; ++redraw) {
    for (RasterSurface* surface : {&banded, &single}) {
      if (redraw == 2) {
        const UserScale fit = ScaleOf(*surface);
        ApplyScale(*surface, {fit.Left + fit.Width * 0.1f, fit.Top + fit.Height * 0.3f, fit.Width, fit.Height});
      }
      DrawDrawing(*surface, *drawing, "");
    }
    EXPECT_EQ(banded.LastBandTimes.Edges.size(), redraw == 0 ? 7u : 4u) << "redraw " << redraw;
    EXPECT_EQ(Difference(single.Image(), banded.Image()), "") << "redraw " << redraw;
  }
}

// A text too large for kept glyph masks is blended from masks made for the
// moment, not painted by Qt's text layout, whose glyphs come out otherwise
// once the thread has drawn texts through Qt's font fallback (the Japanese
// ones of a seed): a band drawn on a fresh thread differed from the picture
// the window's thread draws (found by the fuzzer).
TEST(BandedDrawing, ALargeTextDrawsAlikeWhateverTheThreadDrewBefore) {
  const std::filesystem::path fuzz = std::filesystem::path(PELLORIN_SOURCE_DIR) / "tests" / "fuzz";
  const auto large = Prepare(FileText(fuzz / "regressions" / "large_text_after_font_fallback.dxf"));
  const Look look{View::Fitted, Antialiasing::Off, {ColorScheme::Cad, Background::White}};
  QImage fresh;
  std::thread([&] { fresh = Drawn(*large, 1, look, 96, 72); }).join();
  // This thread draws the seeds first, the Japanese texts among them.
  int drawn = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz / "seeds")) {
    const auto other = Prepare(FileText(entry.path()));
    for (const int size : {96, 320, 1000}) (void)Drawn(*other, 1, look, size, size * 3 / 4);
    EXPECT_EQ(Difference(fresh, Drawn(*large, 1, look, 96, 72)), "") << "after " << entry.path().filename();
    ++drawn;
  }
  EXPECT_GT(drawn, 10);
  EXPECT_EQ(Difference(fresh, Drawn(*large, 3, look, 96, 72)), "");
}

// Texts that Qt lays out (narrowed Japanese ones here, in a fallback font) are laid
// out again on whichever thread draws a band: Qt's fonts are those of the
// thread that made them, and a band's thread is gone at the next redraw,
// whose thread drew from its glyph runs and crashed.
TEST(BandedDrawing, TextsQtLaysOutDrawAgainOnOtherThreads) {
  fixture::Pairs pairs;
  for (int i = 0; i < 60; ++i)
    pairs.insert(pairs.end(), {{0, "TEXT"}, {8, "0"}, {10, std::to_string(i % 6 * 40)}, {20, std::to_string(i / 6 * 12)},
                               {40, "6"}, {41, "0.8"}, {1, "\xE6\x97\xA5\xE6\x9C\xAC " + std::to_string(i)}});
  const auto drawing = Prepare(fixture::EntitiesFile(pairs));
  RasterSurface banded(320, 240), single(320, 240);
  banded.SetDrawThreads(3);
  single.SetDrawThreads(1);
  for (RasterSurface* surface : {&banded, &single}) (void)FitToExtents(*surface, *drawing);
  DrawDrawing(single, *drawing, "");
  ASSERT_NE(single.Image(), Drawn(*Prepare(fixture::EntitiesFile({})), 1, {})) << "the texts are drawn";
  for (int redraw = 0; redraw < 4; ++redraw) {
    DrawDrawing(banded, *drawing, "");
    EXPECT_EQ(Difference(single.Image(), banded.Image()), "") << "redraw " << redraw;
  }
}

// An arc whose end angle is given past a turn ends where the angle does
// modulo a turn, as its box has it: in bands too, which pass over what lies
// beyond an entity's box (found by the fuzzer: 0° to 901° drew a whole circle).
TEST(BandedDrawing, AnArcPastATurnEndsWhereItsAngleDoes) {
  const auto arc = [](const char* end) {
    return Prepare(fixture::EntitiesFile(
        {{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "90"}, {50, "0"}, {51, end}, {0, "LINE"}, {8, "0"},
         {10, "-100"}, {20, "-100"}, {11, "100"}, {21, "100"}}));
  };
  const auto pastATurn = arc("901"), withinOne = arc("181");
  EXPECT_EQ(Difference(Drawn(*pastATurn, 1, {}), Drawn(*withinOne, 1, {})), "");
  ExpectSameInBands(*pastATurn, "an arc from 0 to 901 degrees");
}

// An image whose file is not found writes the file's name in its frame;
// too small to read, the name is a line of a pixel a character, which may
// run far past the frame: bands draw it where one thread does (found by the
// fuzzer: a band above the image's box left the line's end out).
TEST(BandedDrawing, AMissingImagesNameReachesBandsBeyondItsFrame) {
  for (const char* top : {"4", "10", "13", "20"}) {
    const auto drawing = Prepare(fixture::Dxf(
        {{0, "SECTION"}, {2, "ENTITIES"},
         {0, "POINT"}, {8, "0"}, {10, "0"}, {20, top},
         {0, "IMAGE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0.5"}, {12, "-2"}, {22, "0"},
         {13, "1"}, {23, "1"}, {340, "2A"},
         {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
         {0, "IMAGEDEF"}, {5, "2A"}, {1, "C:\\pictures\\a picture scanned from the survey of the site.png"},
         {0, "ENDSEC"}, {0, "EOF"}}));
    for (const auto& [width, height] : {std::pair{96, 72}, std::pair{320, 240}}) {
      const Look look{View::Fitted, Antialiasing::Off, {ColorScheme::Cad, Background::White}};
      const QImage single = Drawn(*drawing, 1, look, width, height);
      for (const int threads : {2, 3, 8})
        EXPECT_EQ(Difference(single, Drawn(*drawing, threads, look, width, height)), "")
            << "under a point at " << top << ", " << width << " pixels wide, on " << threads << " threads";
    }
  }
}

// Each band passes over what the grid lists near it on the entity's box
// alone, before its record is read: construction lines, drawn whatever
// their boxes, and the lines of texts too small to read, drawn past them,
// still reach the bands beyond.
TEST(BandedDrawing, WhatIsDrawnBeyondItsBoxReachesEveryBand) {
  const fixture::Pairs corners{{0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"},
                               {0, "POINT"}, {8, "0"}, {10, "1000"}, {20, "1000"}};
  fixture::Pairs pairs = corners;
  pairs.insert(pairs.end(), {{0, "RAY"}, {8, "0"}, {10, "10"}, {20, "10"}, {11, "0.3"}, {21, "1"}});
  // Some of them in any tenth of the view's height.
  for (int y = 0; y <= 1000; y += 40)
    pairs.insert(pairs.end(), {{0, "XLINE"}, {8, "0"}, {10, "990"}, {20, std::to_string(y)}, {11, "1"}, {21, "-0.1"}});
  for (int k = 0; k < 12; ++k)
    pairs.insert(pairs.end(), {{0, "TEXT"}, {8, "0"}, {10, std::to_string(80 * k)}, {20, std::to_string(83 * k)},
                               {40, "0.5"}, {50, std::to_string(30 * k)},
                               {1, "a text far too small to read, drawn as a line of its length"}});
  const auto drawing = Prepare(fixture::EntitiesFile(pairs));
  ExpectSameInBands(*drawing, "construction lines and lines of text");
  // The lines are there, in every quarter of the picture's rows.
  const QImage drawn = Drawn(*drawing, 8, {}), bare = Drawn(*Prepare(fixture::EntitiesFile(corners)), 8, {});
  for (int quarter = 0; quarter < 4; ++quarter) {
    int changed = 0;
    for (int y = quarter * drawn.height() / 4; y < (quarter + 1) * drawn.height() / 4; ++y)
      for (int x = 0; x < drawn.width(); ++x) changed += drawn.pixel(x, y) != bare.pixel(x, y);
    EXPECT_GT(changed, 20) << "rows of quarter " << quarter;
  }
}

// What a drawing inks of a view three times the size of `box` about it, a
// square of `side` pixels, and how much of that lies more than two pixels
// beyond `box`; a pixel the edge of a glyph covers by less than an eighth is
// not counted.
struct Inked {
  int Pixels = 0, Beyond = 0;
};

Inked InkedAbout(const PreparedDrawing& drawing, const Box& box, int side = 300) {
  const double spanX = box.MaxX - box.MinX, spanY = box.MaxY - box.MinY;
  RasterSurface surface(side, side);
  const auto scale =
      ViewScale({box.MinX - spanX, box.MinY - spanY, box.MaxX + spanX, box.MaxY + spanY}, side, side);
  if (!scale) return {};
  ApplyScale(surface, *scale);
  DrawDrawing(surface, drawing, "");
  const UserScale view = ScaleOf(surface);
  const double left = (box.MinX - view.Left) * side / view.Width, right = (box.MaxX - view.Left) * side / view.Width;
  const double top = (-box.MaxY - view.Top) * side / view.Height;
  const double bottom = (-box.MinY - view.Top) * side / view.Height;
  const QImage image = surface.Image();
  Inked inked;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) > 255 - 32) continue;
      ++inked.Pixels;
      inked.Beyond += x < left - 2 || x > right + 2 || y < top - 2 || y > bottom + 2;
    }
  return inked;
}

// Prepared as the window prepares a drawing, its texts measured in the
// surface's fonts, so that their boxes are as wide as what is drawn.
std::unique_ptr<PreparedDrawing> PrepareMeasured(const fixture::Pairs& entities) {
  fixture::Loaded loaded = fixture::LoadText(fixture::EntitiesFile(entities));
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                           SurfaceTextSettings(false));
}

// Drawn fitted at a window's size, in bands on 2 to 8 threads: the image of one thread.
void ExpectSameInBandsAtWindowSize(const PreparedDrawing& drawing) {
  const Look look;
  const QImage single = Drawn(drawing, 1, look, 1200, 900);
  for (int threads = 2; threads <= 8; ++threads)
    EXPECT_EQ(Difference(single, Drawn(drawing, threads, look, 1200, 900)), "") << "on " << threads << " threads";
}

// A text in a copy of a block that mirrors, turns or stretches it stands
// within the copy's box, which the fit and the bands go by: read forwards in
// its mirrored place, and no taller than its stretched cell holds.
TEST(BandedDrawing, TextsOfMirroredAndStretchedCopiesLieInTheCopysBox) {
  struct Copy {
    const char *ScaleX, *ScaleY, *Turn, *TextTurn;
  };
  const Copy copies[] = {{"1", "-1", "0", "0"},  {"-1", "1", "0", "30"}, {"-1", "-1", "0", "45"},
                         {"3", "-3", "90", "0"}, {"1", "-1", "0", "90"}, {"2", "1", "0", "30"},
                         {"1", "3", "0", "0"},   {"2", "8", "0", "30"}, {"-2", "1", "20", "60"}};
  for (const Copy& copy : copies) {
    const std::string name = std::string("scales ") + copy.ScaleX + ", " + copy.ScaleY + ", turn " + copy.Turn +
                             ", text turned " + copy.TextTurn;
    const auto drawing = Prepare(fixture::Dxf(fixture::Concat(
        {{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"}, {2, "TAG"}, {70, "0"}, {10, "0"}, {20, "0"},
          {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "4"}, {1, "HELLO"}, {50, copy.TextTurn},
          {0, "ENDBLK"}, {8, "0"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
         {{0, "INSERT"}, {8, "0"}, {2, "TAG"}, {10, "0"}, {20, "0"}, {41, copy.ScaleX}, {42, copy.ScaleY},
          {50, copy.Turn}},
         {{0, "ENDSEC"}, {0, "EOF"}}})));
    const Box box = drawing->Facts(0).Bounds;
    ASSERT_FALSE(box.Empty()) << name;
    const Inked inked = InkedAbout(*drawing, box);
    EXPECT_GT(inked.Pixels, 40) << name;
    EXPECT_EQ(inked.Beyond, 0) << name << ": pixels beyond the copy's box";
    for (const int threads : {2, 3, 8})
      EXPECT_EQ(Difference(Drawn(*drawing, 1, {}, 96, 72), Drawn(*drawing, threads, {}, 96, 72)), "")
          << name << " on " << threads << " threads";
  }
}

// An MTEXT's box holds its descenders and the accents over its capitals, so
// that a band below or above its lines draws them as the whole image does.
TEST(BandedDrawing, AnMTextsDescendersAndAccentsLieInItsBox) {
  // An accented capital, a descender and a bar, short enough that the box a
  // band culls by is widened by no more than a pixel a byte.
  const auto drawing = PrepareMeasured({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "5"}, {40, "1"}, {1, "\xc3\x85j|"}});
  // Drawn large, so that the heavy face's bar and descender, a third of a
  // capital below the baseline, lie pixels past a box that reckoned less.
  const Inked inked = InkedAbout(*drawing, drawing->Extents(), 1200);
  EXPECT_GT(inked.Pixels, 200);
  EXPECT_EQ(inked.Beyond, 0);
  ExpectSameInBandsAtWindowSize(*drawing);
}

// A line of text drawn in the surface's own face is boxed by the width its
// characters print at where they are wider than a height each, as W, M and
// @ are: turned upright, its end reached past its box into bands that passed
// it over.
TEST(BandedDrawing, APlainTextOfWideCharactersLiesInItsBox) {
  const auto drawing =
      PrepareMeasured({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "90"}, {1, "W@MW"}});
  const Box box = drawing->Extents();
  EXPECT_GT(box.MaxY - box.MinY, 4) << "wider than a height a character";
  const Inked inked = InkedAbout(*drawing, box);
  EXPECT_GT(inked.Pixels, 200);
  EXPECT_EQ(inked.Beyond, 0);
  ExpectSameInBandsAtWindowSize(*drawing);
}

// Overlapping triangles of many colours, each with a handle, and a table
// that draws them last to first: the bands draw the table's order too.
TEST(BandedDrawing, ASortTablesOrderGivesTheImageOfOneThread) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> place(0, 1000), near(0, 300);
  std::uniform_int_distribution<int> color(1, 255);
  constexpr int kCount = 300;
  fixture::Pairs entities, rows;
  for (int i = 0; i < kCount; ++i) {
    const double x = place(random), y = place(random);
    const std::string handle = HandleText(uint64_t(0x100 + i));
    entities.insert(entities.end(), {{0, "SOLID"}, {5, handle}, {8, "0"}, {62, std::to_string(color(random))},
                                     {10, std::to_string(x)}, {20, std::to_string(y)},
                                     {11, std::to_string(x + near(random))}, {21, std::to_string(y)},
                                     {12, std::to_string(x)}, {22, std::to_string(y + near(random))}});
    rows.insert(rows.end(), {{331, handle}, {5, HandleText(uint64_t(0x1000 - i))}});
  }
  const auto file = [&](const fixture::Pairs& objects) {
    return fixture::Dxf(fixture::Concat(
        {{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"},
          {2, "*Model_Space"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
         entities, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}}, objects, {{0, "ENDSEC"}, {0, "EOF"}}}));
  };
  const auto sorted = Prepare(file(fixture::Concat({{{0, "SORTENTSTABLE"}, {5, "2B"}, {330, "1F"}}, rows})));
  ASSERT_FALSE(sorted->ModelDrawRanks().empty()) << "the table orders model space";
  const auto unsorted = Prepare(file({}));
  for (const View shown : {View::Fitted, View::ZoomedToATenth})
    EXPECT_NE(Difference(Drawn(*sorted, 1, {shown, Antialiasing::Off, {}}), Drawn(*unsorted, 1, {shown, Antialiasing::Off, {}})), "")
        << "the table's order shows, view " << int(shown);
  ExpectSameInBands(*sorted, "triangles by a sort table");
}
