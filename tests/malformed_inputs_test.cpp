// Broken inputs of every sort load without a crash, report what was wrong
// with the right line, keep what was read well, and draw to the end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dxf_fixture.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"

using namespace DXF;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// What loading some bytes and drawing what was read, fitted, took.
struct Replay {
  bool DrawnToTheEnd = false;
  // The surface's calls and the renderer's steps (RedrawWork): what the
  // time of a redraw grows with, counted rather than timed.
  int64_t Work = 0;
};

Replay LoadAndDraw(const std::string& bytes, fixture::Loaded& loaded) {
  loaded = fixture::LoadText(bytes);
  const PreparedDrawing prepared(loaded.Drawing, loaded.Layers());
  RecordingSurface surface;
  surface.KeepAtMost = 1000;
  FitToExtents(surface, prepared);
  RedrawWork work;
  DrawDrawing(surface, prepared, prepared.OwnLayerStates(), {}, nullptr, &work);
  const bool toTheEnd = !surface.Calls.empty() && surface.CallCount > 0 &&
                        (surface.Calls.size() < surface.KeepAtMost ? surface.Calls.back().Name == "SetPictureToImage"
                                                                   : true);
  return {toTheEnd, static_cast<int64_t>(surface.CallCount) + work.Steps};
}

// True when the redraw ran to its end.
bool LoadsAndDraws(const std::string& bytes, fixture::Loaded& loaded) { return LoadAndDraw(bytes, loaded).DrawnToTheEnd; }

std::string Entities(const Pairs& pairs) { return fixture::EntitiesFile(pairs); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

TEST(MalformedInputs, EachIsReportedWithItsLine) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;  // part of the first problem's message
    int64_t line;         // its line
    size_t kept;          // entities read well
  } cases[] = {
      {"missing value line at the end", Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}}) + "10\n",
       "without its value line", 7, 0},
      {"code line not a number", "0\nSECTION\n2\nENTITIES\n0\nLINE\n1O\n5\n0\nENDSEC\n", "\"1O\" is not a number", 7,
       0},
      {"NUL as a code line", std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n\0\n5\n0\nENDSEC\n", 37), "is not a number",
       7, 0},
      {"colour not a number", Entities({{0, "LINE"}, {62, "red"}}), "colour (62)", 7, 0},
      {"width not a number", Entities({{0, "CIRCLE"}, {39, "wide"}}), "width (39)", 7, 0},
      {"layer entry without a name",
       Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {62, "1"}, {0, "ENDTAB"},
            {0, "ENDSEC"}}),
       "has no name", 9, 0},
      {"block without a name",
       Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {70, "0"}, {0, "ENDBLK"}, {0, "ENDSEC"}}), "has no name", 5,
       0},
      {"insert of a missing block", Entities({{0, "INSERT"}, {2, "GONE"}}), "\"GONE\" is not defined", 5, 1},
      {"section without ENDSEC",
       Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "ENDSEC"}}),
       "has no ENDSEC", 7, 1},
      {"stray ENDSEC", Dxf({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {0, "ENDSEC"}}), "stray ENDSEC", 7, 0},
      {"block without ENDBLK", Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "ENDSEC"}}),
       "has no ENDBLK", 9, 0},  // where the next section starts
      {"stray ENDBLK", Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "ENDBLK"}, {0, "ENDSEC"}}), "stray ENDBLK", 5, 0},
      {"table without ENDTAB",
       Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {0, "ENDSEC"}}),
       "has no ENDTAB", 13, 0},
      {"stray ENDTAB", Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "ENDTAB"}, {0, "ENDSEC"}}), "stray ENDTAB", 5, 0},
      // Both once read the file's last pair again and again.
      {"SECTION at the very end", Dxf({{0, "SECTION"}}), "has no name", 1, 0},
      {"TABLE at the very end", Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}}), "file ends inside the TABLES", 6,
       0},
      {"ends inside the blocks", Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}}),
       "dropped: the file ends inside it", 10, 0},  // the last line
      {"ends inside an entity", Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1"}, {0, "ARC"}, {40, "1"}}),
       "ARC at line 9 dropped: the file ends inside it", 12, 1},
      {"ends inside a table", Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}}),
       "the LAYER table's header dropped: the file ends inside it", 8, 0},
      {"stray ENDBLK among entities",
       Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDBLK"}, {0, "LINE"}, {0, "ENDSEC"}, {0, "EOF"}}), "stray ENDBLK", 5,
       1},
  };
  for (const auto& c : cases) {
    fixture::Loaded loaded;
    EXPECT_TRUE(LoadsAndDraws(c.bytes, loaded)) << c.name;
    ASSERT_TRUE(loaded.Result.Loaded()) << c.name;
    ASSERT_FALSE(loaded.Drawing.Problems.empty()) << c.name;
    const LoadProblem& first = loaded.Drawing.Problems.front();
    EXPECT_NE(first.Message.find(c.problem), std::string::npos) << c.name << ": " << first.Message;
    EXPECT_EQ(first.Line, c.line) << c.name << ": " << first.Message;
    EXPECT_EQ(loaded.Entities().size(), c.kept) << c.name;
  }
}

TEST(MalformedInputs, WhatIsNotTextDxfIsRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    LoadStatus status;
  } cases[] = {
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 24), LoadStatus::BinaryDxf},
      {"PNG renamed", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10", 20), LoadStatus::NotDxf},
      {"empty file", "", LoadStatus::Empty},
      {"blank lines", "\n\n\r\n\n", LoadStatus::NotDxf},
      {"prose", "Dear reader,\nthis is a letter.\n", LoadStatus::NotDxf},
      {"entities without a section", "0\nLINE\n0\nEOF\n", LoadStatus::NotDxf},
  };
  for (const auto& c : cases) {
    fixture::Loaded loaded;
    EXPECT_TRUE(LoadsAndDraws(c.bytes, loaded)) << c.name;
    EXPECT_EQ(loaded.Result.Status, c.status) << c.name;
    EXPECT_NE(loaded.Result.Message.find("test.dxf"), std::string::npos) << c.name;
    EXPECT_EQ(loaded.Drawing.Entities.size(), 1u) << c.name << ": only the empty entity that stands in";
    EXPECT_TRUE(loaded.Layers().empty()) << c.name;
  }
}

TEST(MalformedInputs, OddBytesThatAreStillADrawing) {
  fixture::Loaded loaded;
  // Invalid UTF-8 is read as Windows-1252; a NUL inside a text is kept.
  ASSERT_TRUE(LoadsAndDraws(Entities({{0, "TEXT"}, {1, std::string("a\xff\0b", 4)}, {11, "1"}}), loaded));
  ASSERT_EQ(loaded.Entities().size(), 1u);
  EXPECT_EQ(fixture::Text(loaded.Entities()[0], 4), std::string("a\xc3\xbf\0b", 5));
  EXPECT_TRUE(loaded.Drawing.Problems.empty());
  // A keyword followed directly by a 0 group: every position at its default, no problem.
  ASSERT_TRUE(LoadsAndDraws(Entities({{0, "ARC"}, {0, "TEXT"}}), loaded));
  EXPECT_EQ(loaded.Entities().size(), 2u);
  EXPECT_TRUE(loaded.Drawing.Problems.empty());
}

TEST(MalformedInputs, ASampleCutAtEverySectionBoundary) {
  const std::string whole = ReadFile(fixture::SamplesFolder() / "floor_plan_r2000.dxf");
  ASSERT_FALSE(whole.empty());
  int cuts = 0;
  for (size_t at = whole.find("SECTION\r\n"); at != std::string::npos; at = whole.find("SECTION\r\n", at + 1)) {
    // Just before the section's name, and just after its ENDSEC.
    for (const size_t cut : {at + 9, whole.find("ENDSEC\r\n", at) + 8}) {
      fixture::Loaded loaded;
      EXPECT_TRUE(LoadsAndDraws(whole.substr(0, cut), loaded)) << cut;
      ASSERT_TRUE(loaded.Result.Loaded()) << cut;
      const bool insideSection = whole.compare(cut - 8, 6, "ENDSEC") != 0;
      if (insideSection) {
        ASSERT_FALSE(loaded.Drawing.Problems.empty()) << cut;
        EXPECT_NE(loaded.Drawing.Problems.back().Message.find("file ends"), std::string::npos) << cut;
      }
      ++cuts;
    }
  }
  EXPECT_EQ(cuts, 8);  // HEADER, TABLES, BLOCKS, ENTITIES
}

// The work of a redraw that the block budget ends: two million entities of
// blocks drawn, each with its pen set, or four million passed over.
constexpr int64_t kBudgetedWork = 12'000'000;

// What a drawing of a few entities and blocks that insert nothing takes, with room to spare.
constexpr int64_t kLightInputWork = 50'000;

TEST(MalformedInputs, ExplosiveValuesEndQuickly) {
  Pairs blocks = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "A"}, {0, "LINE"}, {11, "1"}};
  for (int i = 0; i < 10; ++i) blocks.insert(blocks.end(), {{0, "INSERT"}, {2, "A"}, {10, "0.001"}});
  blocks.insert(blocks.end(), {{0, "ENDBLK"}, {0, "ENDSEC"}});
  const std::string text = Dxf(fixture::Concat({blocks, {{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "A"},
      {0, "ELLIPSE"}, {11, "1e308"}, {40, "1e9"}, {41, "-1e9"}, {42, "1e9"},
      {0, "ARC"}, {40, "1e308"}, {50, "1e9"}, {51, "-1e-308"}, {0, "CIRCLE"}, {10, "1e308"}, {40, "1e308"},
      {0, "TEXT"}, {40, "1e308"}, {1, "x"}, {0, "INSERT"}, {2, "A"}, {41, "1e308"}, {42, "-1e308"},
      {0, "ENDSEC"}, {0, "EOF"}}}));
  fixture::Loaded loaded;
  const Replay replay = LoadAndDraw(text, loaded);
  EXPECT_TRUE(replay.DrawnToTheEnd);
  EXPECT_LE(replay.Work, kLightInputWork) << "ten insertions of itself, sixteen deep, fitted to values near the largest";
}

namespace {

// The inputs replayed that take much work to draw, each with its ceiling:
// about twice to four times what it takes, so that the work grown tenfold
// (a budget lost, a cost no longer charged) fails here, not at ctest's timeout.
struct WorkCeiling {
  const char* File;
  int64_t Work;
};
constexpr WorkCeiling kHeavyInputs[] = {
    // Blocks inserting themselves until the block budget ends the redraw.
    {"regressions/slow_self_insert_7453a412.dxf", kBudgetedWork},
    {"regressions/slow_self_insert_7b851080.dxf", kBudgetedWork},
    {"regressions/slow_self_insert_d33b9be8.dxf", kBudgetedWork},
    {"regressions/slow_self_insert_fe9c0116.dxf", kBudgetedWork},
    {"seeds/minsert.dxf", 10'000'000},  // a grid of two million cells
    {"regressions/slow_self_insert_texts.dxf", 1'500'000},
    // Each vertex costs the budget as an entity does.
    {"regressions/slow_lwpolyline_in_nested_blocks.dxf", 2'000'000},
    // A large entity costs by its size on screen: the budget ends after a few copies.
    {"regressions/slow_self_insert_big_circles.dxf", 800},
    {"regressions/slow_nested_inserts_of_ellipses.dxf", 200},
};

// The ceiling of the input `file` (below tests/fuzz): every input not named
// above is a light one.
int64_t CeilingOf(const std::string& file) {
  for (const WorkCeiling& heavy : kHeavyInputs)
    if (file == heavy.File) return heavy.Work;
  return kLightInputWork;
}

const std::filesystem::path kFuzzFolder = std::filesystem::path(PELLORIN_SOURCE_DIR) / "tests" / "fuzz";

}  // namespace

TEST(FuzzRegressions, EveryInputLoadsAndDrawsToTheEnd) {
  int replayed = 0;
  for (const char* sub : {"regressions", "seeds"}) {
    for (const auto& entry : std::filesystem::directory_iterator(kFuzzFolder / sub)) {
      const std::string name = std::string(sub) + "/" + entry.path().filename().string();
      fixture::Loaded loaded;
      const Replay replay = LoadAndDraw(ReadFile(entry.path()), loaded);
      EXPECT_TRUE(replay.DrawnToTheEnd) << name;
      EXPECT_LE(replay.Work, CeilingOf(name)) << name;
      if (!loaded.Result.Loaded()) {
        EXPECT_FALSE(loaded.Result.Message.empty()) << name;
      }
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 6);
}

// A ceiling far above what its input takes would let that input grow tenfold unseen.
TEST(FuzzRegressions, EachHeavyInputsCeilingIsLessThanTenTimesItsWork) {
  for (const WorkCeiling& heavy : kHeavyInputs) {
    const std::string bytes = ReadFile(kFuzzFolder / heavy.File);
    ASSERT_FALSE(bytes.empty()) << heavy.File;
    fixture::Loaded loaded;
    const Replay replay = LoadAndDraw(bytes, loaded);
    EXPECT_GT(10 * replay.Work, heavy.Work) << heavy.File << ": lower its ceiling to what it takes now";
  }
}
