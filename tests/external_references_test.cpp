// External references read from their files, and the block list.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dxf/block_list.h"
#include "dxf/external_references.h"
#include "dxf/loader.h"
#include "tests/dxf_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

// A block that refers to the drawing at `path`; `flags` 4, or 12 for an overlay.
Pairs ReferenceBlock(const std::string& name, const std::string& path, int flags = 4) {
  // In a BLOCK's flags 4 marks an external reference and 8 an overlay, hence 12 for both. The
  // block has no entities of its own, so any that a test finds in it came from the file.
  return {{0, "BLOCK"}, {2, name}, {70, std::to_string(flags)}, {10, "0"}, {20, "0"}, {1, path}, {0, "ENDBLK"}};
}

Pairs Insert(const std::string& block, const std::string& layer = "0") {
  return {{0, "INSERT"}, {8, layer}, {2, block}, {10, "0"}, {20, "0"}};
}

Pairs Line(const std::string& layer) {
  return {{0, "LINE"}, {8, layer}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"}};
}

// A drawing of the blocks and entities given.
std::string Drawing(const Pairs& blocks, const Pairs& entities, const Pairs& layers = {}) {
  // The line numbers in reports depend on this layout. Each pair takes two lines, so a pair added
  // ahead of the blocks would move the line that a test below expects.
  return Dxf(Concat({{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}},
                     layers,
                     {{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}},
                     blocks,
                     {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
                     entities,
                     {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// A drawing of one reference PLAN to `path`, inserted once.
std::string Referring(const std::string& path, int flags = 4) {
  // The drawing has no layers or entities besides the insertion, which makes it one entity
  // wherever it is itself read as a reference.
  return Drawing(ReferenceBlock("PLAN", path, flags), Insert("PLAN"));
}

// A ground plan: a wall on layer WALLS, a door block inserted on it, a
// line on layer 0 and one on a layout sheet, which is not the model space.
const std::string kGround =
    Drawing(Concat({{{0, "BLOCK"}, {2, "DOOR"}, {10, "0"}, {20, "0"}}, Line("0"), {{0, "ENDBLK"}}}),
            Concat({Line("WALLS"), Insert("DOOR", "WALLS"), Line("0"), {{0, "LINE"}, {67, "1"}, {8, "SHEET"}}}),
            {{0, "LAYER"}, {2, "WALLS"}, {62, "3"}, {0, "LAYER"}, {2, "0"}, {62, "7"}});

// Makes the folders on the way first, so a path such as plans/ground.dxf can be given at once; a
// file already there is replaced.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps a load's result, reader and drawing together, as the tests look at all three afterwards.
struct Read {
  DXF::LoadResult Result;
  DXF::DxfReader Reader;
  DXF::DxfDrawing Drawing;

  // Matches the name exactly and gives the first block that has it, or null. The pointer leads
  // into Drawing.Blocks, so it holds only while this object lives and that list is unchanged.
  const DXF::DxfBlock* Block(const std::string& name) const {
    const auto found = std::find_if(Drawing.Blocks.begin(), Drawing.Blocks.end(),
                                    [&name](const DXF::DxfBlock& block) { return block.Name == name; });
    return found == Drawing.Blocks.end() ? nullptr : &*found;
  }
  // A load without problems gives an empty string, so comparing with "" both checks for that and
  // prints whatever was reported.
  std::string Report() const {
    std::string report;
    for (const DXF::LoadProblem& problem : Drawing.Problems)
      report += "line " + std::to_string(problem.Line) + ": " + problem.Message + "\n";
    return report;
  }
  // Counts the problems rather than just finding one, so that a message told twice is noticed.
  size_t ReportLines(const std::string& part) const {
    return size_t(std::count_if(Drawing.Problems.begin(), Drawing.Problems.end(),
                                [&part](const DXF::LoadProblem& problem) {
                                  return problem.Message.find(part) != std::string::npos;
                                }));
  }
};

// The loader fills the object in place on the heap. A failed load comes back too, so callers check
// Loaded() before they trust the drawing.
std::unique_ptr<Read> Load(const fs::path& path) {
  auto read = std::make_unique<Read>();
  read->Result = DXF::LoadDrawing(read->Reader, path.string(), read->Drawing);
  return read;
}

class ExternalReferences : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test's body from running, so no test writes to paths below
  // an empty folder name.
  void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
  fs::path At(const std::string& relative) const { return folder_.Path() / relative; }

  fixture::TemporaryFolder folder_;
};

TEST_F(ExternalReferences, AreFoundAsGivenRelativeOrByNameBesideTheDrawing) {
  struct Case {
    const char* Where;       // of the referenced file, below the folder
    std::string Given;       // the reference's path
  };
  // In turn: beside the drawing, in a subfolder with either kind of slash, by the bare name when
  // the folder given does not exist, the same from Windows paths to .dwg files, and by an absolute
  // path.
  const std::vector<Case> cases = {
      {"ground.dxf", "ground.dxf"},
      {"plans/ground.dxf", "plans/ground.dxf"},
      {"plans/ground.dxf", "plans\\ground.dxf"},
      {"ground.dxf", "elsewhere/ground.dxf"},
      {"ground.dxf", "C:\\Projects\\Site\\ground.dwg"},
      {"GROUND.DXF", "X:/elsewhere/GROUND.DWG"},
      {"abs/ground.dxf", "(absolute)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Given);
    // A new folder for each case; in a shared one the file of an earlier case could be found in
    // place of the one meant.
    fixture::TemporaryFolder folder;
    Write(folder.Path() / c.Where, kGround);
    // The absolute path is known only once the folder exists, so the table holds a marker that is
    // replaced here.
    const std::string given = c.Given == "(absolute)" ? (folder.Path() / c.Where).string() : c.Given;
    Write(folder.Path() / "site.dxf", Referring(given));
    const auto read = Load(folder.Path() / "site.dxf");
    ASSERT_TRUE(read->Result.Loaded()) << read->Result.Message;
    const DXF::DxfBlock* plan = read->Block("PLAN");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Entities.size(), 3u) << "the wall, the door and the line on layer 0, not the sheet's";
    EXPECT_EQ(read->Report(), "");
  }
}

TEST_F(ExternalReferences, TakeTheLayersAndBlocksOfTheirFileUnderTheirOwnName) {
  Write(At("ground.dxf"), kGround);
  // The drawing has a WALLS of its own in another colour, which would clash with the reference's
  // if the names were not kept apart.
  Write(At("site.dxf"), Drawing(ReferenceBlock("PLAN", "ground.dxf"), Insert("PLAN"),
                                {{0, "LAYER"}, {2, "WALLS"}, {62, "1"}}));
  const auto read = Load(At("site.dxf"));
  ASSERT_TRUE(read->Result.Loaded());
  const DXF::DxfBlock* plan = read->Block("PLAN");
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->Entities.size(), 3u);
  EXPECT_EQ(plan->Entities[0].Layer, "PLAN|WALLS");
  EXPECT_EQ(plan->Entities[1].Layer, "PLAN|WALLS");
  // The insertion must be renamed along with the block it names, or it would point to a DOOR that
  // this drawing does not have.
  EXPECT_EQ(fixture::Text(plan->Entities[1], 0), "PLAN|DOOR");
  EXPECT_EQ(plan->Entities[2].Layer, "0") << "layer 0 takes the insertion's layer, as in any block";
  const DXF::DxfBlock* door = read->Block("PLAN|DOOR");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->Entities.size(), 1u);
  EXPECT_EQ(read->Block("DOOR"), nullptr);
  std::vector<std::string> layers;
  for (const DXF::DxfLayer& layer : read->Reader.LayerTable) layers.push_back(layer.Name);
  EXPECT_EQ(layers, (std::vector<std::string>{"WALLS", "PLAN|WALLS"}))
      << "the drawing's own WALLS stays apart from the reference's; the reference's 0 is the drawing's";
}

TEST_F(ExternalReferences, ThatCannotBeReadAreNamedInTheReportAndDrawNothing) {
  Write(At("a.dxf"), Referring("b.dxf"));
  Write(At("b.dxf"), Referring("a.dxf"));
  Write(At("self.dxf"), Referring("self.dxf"));
  Write(At("text.dxf"), "not a drawing\n");
  fs::create_directories(At("folder.dxf"));
  // Opening a pipe that has no writer waits for ever, and /dev/zero never ends, so both have to be
  // refused by their kind before they are read; otherwise this test would hang.
  ASSERT_EQ(::mkfifo(At("pipe.dxf").c_str(), 0600), 0);
  struct Case {
    std::string Given;
    std::string Said;  // a part of the report's line
  };
  const std::vector<Case> cases = {
      {"plans/missing.dxf", "external reference PLAN (plans/missing.dxf) not found"},
      {"self.dxf", "is the drawing that refers to it"},
      {"folder.dxf", "is a folder"},
      {"pipe.dxf", "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {"text.dxf", "is not a DXF text file"},
      {"b.dxf", "PLAN|PLAN (a.dxf) refers back to a drawing that refers to it"},
      {"", "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Given);
    // The drawing refers to the file given, or is the first of the two that refer to each other.
    const bool looping = c.Given == "self.dxf" || c.Given == "b.dxf";
    // self.dxf is loaded itself, and a.dxf for the pair that refer to each other; for the other
    // cases drawing.dxf is written anew with the path given.
    const fs::path drawing = c.Given == "self.dxf" ? At("self.dxf") : looping ? At("a.dxf") : At("drawing.dxf");
    if (!looping) Write(drawing, Referring(c.Given));
    const auto read = Load(drawing);
    ASSERT_TRUE(read->Result.Loaded()) << read->Result.Message;
    EXPECT_EQ(read->ReportLines(c.Said), 1u) << read->Report();
    EXPECT_EQ(read->Drawing.Problems.size(), 1u) << read->Report();
    EXPECT_EQ(read->Drawing.Problems.front().Line, 17) << "the line of the reference's BLOCK";
    if (c.Given == "b.dxf") {
      // a.dxf refers to b.dxf, which is read; its reference back is not.
      ASSERT_NE(read->Block("PLAN|PLAN"), nullptr);
      EXPECT_TRUE(read->Block("PLAN|PLAN")->Entities.empty());
      // The one entity is b.dxf's own insertion of its reference.
      EXPECT_EQ(read->Block("PLAN")->Entities.size(), 1u);
    } else {
      EXPECT_TRUE(read->Block("PLAN")->Entities.empty());
    }
  }
}

TEST_F(ExternalReferences, AreReadOnceHoweverOftenTheyAreReferredTo) {
  // The ground plan with a line its load reports: told once for both references.
  Write(At("ground.dxf"), Drawing({}, Concat({Line("WALLS"), {{0, "ENDBLK"}}})));
  // The two paths are spelt differently but lead to one file, and must be recognised as such.
  Write(At("site.dxf"), Drawing(Concat({ReferenceBlock("EAST", "ground.dxf"), ReferenceBlock("WEST", "./ground.dxf")}),
                                Concat({Insert("EAST"), Insert("WEST")})));
  const auto read = Load(At("site.dxf"));
  ASSERT_TRUE(read->Result.Loaded());
  EXPECT_EQ(read->Block("EAST")->Entities.size(), 1u);
  EXPECT_EQ(read->Block("WEST")->Entities.size(), 1u);
  // Read once, the file still gives each reference entities under its own prefix; the problem is
  // told under EAST, the first to refer to it.
  EXPECT_EQ(read->Block("WEST")->Entities[0].Layer, "WEST|WALLS");
  EXPECT_EQ(read->ReportLines("external reference EAST (ground.dxf), line "), 1u) << read->Report();
  EXPECT_EQ(read->ReportLines("WEST"), 0u) << read->Report();
}

TEST_F(ExternalReferences, NestEightFilesDeepAndNoDeeper) {
  // Twenty files, each referring to the next and drawing a line.
  constexpr int kFiles = 20;
  // The last file refers to level20.dxf, which is never written. No report of it may appear,
  // because the reading stops long before.
  for (int k = 0; k < kFiles; ++k)
    Write(At("level" + std::to_string(k) + ".dxf"),
          Drawing(ReferenceBlock("R", "level" + std::to_string(k + 1) + ".dxf"), Concat({Insert("R"), Line("L")})));
  const auto read = Load(At("level0.dxf"));
  ASSERT_TRUE(read->Result.Loaded());
  // Each file calls its reference R, so the name grows by one part a level: R is level1.dxf, R|R
  // is level2.dxf, and so on. After the loop it has nine parts and stands for level9.dxf.
  std::string name = "R";
  for (int depth = 1; depth <= DXF::kDeepestReferences; ++depth) {
    SCOPED_TRACE(name);
    const DXF::DxfBlock* block = read->Block(name);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Entities.size(), 2u) << "its file's insertion and line";
    name += "|R";
  }
  ASSERT_NE(read->Block(name), nullptr);
  EXPECT_TRUE(read->Block(name)->Entities.empty()) << "the ninth file down is not read";
  EXPECT_EQ(read->ReportLines("lies more than 8 files deep"), 1u) << read->Report();
  EXPECT_EQ(read->Drawing.Problems.size(), 1u) << read->Report();
}

TEST_F(ExternalReferences, AnOverlayIsReadButNotFollowedFromAReference) {
  Write(At("ground.dxf"), kGround);
  // Here the overlay sits in a file that is itself a reference, while site.dxf below has one
  // directly; only the direct one is read.
  Write(At("middle.dxf"), Drawing(ReferenceBlock("UNDER", "ground.dxf", 12), Concat({Insert("UNDER"), Line("M")})));
  Write(At("site.dxf"), Drawing(Concat({ReferenceBlock("MID", "middle.dxf"), ReferenceBlock("OVER", "ground.dxf", 12)}),
                                Concat({Insert("MID"), Insert("OVER")})));
  const auto read = Load(At("site.dxf"));
  ASSERT_TRUE(read->Result.Loaded());
  EXPECT_EQ(read->Block("OVER")->Entities.size(), 3u) << "the drawing's own overlay is read";
  EXPECT_EQ(read->Block("MID")->Entities.size(), 2u);
  ASSERT_NE(read->Block("MID|UNDER"), nullptr);
  EXPECT_TRUE(read->Block("MID|UNDER")->Entities.empty());
  // Leaving out a nested overlay is the intended result, so nothing is reported.
  EXPECT_EQ(read->Report(), "");
}

TEST_F(ExternalReferences, AreLeftAloneWhenTheReaderSaysSo) {
  Write(At("ground.dxf"), kGround);
  Write(At("site.dxf"), Referring("missing.dxf"));
  Write(At("near.dxf"), Referring(At("ground.dxf").string()));
  for (const DXF::ReferenceSearch search : {DXF::ReferenceSearch::None, DXF::ReferenceSearch::BesideOnly}) {
    // Load uses a reader with its default settings, so here the search is set by hand, ahead of
    // the load that obeys it. A new object each round keeps the problems of one out of the next.
    Read read;
    read.Reader.References = search;
    read.Result = DXF::LoadDrawing(read.Reader, At("site.dxf").string(), read.Drawing);
    EXPECT_EQ(read.ReportLines("not found"), search == DXF::ReferenceSearch::None ? 0u : 1u);
  }
  // By its name alone the absolute path is found beside.
  Read beside;
  beside.Reader.References = DXF::ReferenceSearch::BesideOnly;
  beside.Result = DXF::LoadDrawing(beside.Reader, At("near.dxf").string(), beside.Drawing);
  EXPECT_EQ(beside.Block("PLAN")->Entities.size(), 3u);
}

TEST(BlockList, CountsEntitiesAndInsertionsOfNamedBlocks) {
  // *D1 is not listed by default, yet its insertion of BOLT counts. PLATE's insertions in the
  // paper space block and on a sheet (67 is 1) do not. MISSING has no definition and so gets no
  // row.
  const std::string text = Drawing(
      Concat({{{0, "BLOCK"}, {2, "BOLT"}}, Line("0"), Line("0"), {{0, "ENDBLK"}},
              {{0, "BLOCK"}, {2, "PLATE"}}, Insert("BOLT"), Insert("BOLT"), Line("0"), {{0, "ENDBLK"}},
              {{0, "BLOCK"}, {2, "SPARE"}}, {{0, "ENDBLK"}},
              {{0, "BLOCK"}, {2, "*D1"}}, Insert("BOLT"), {{0, "ENDBLK"}},
              {{0, "BLOCK"}, {2, "*Paper_Space"}}, Insert("PLATE"), {{0, "ENDBLK"}},
              {{0, "BLOCK"}, {2, "PLAN|*U2"}}, {{0, "ENDBLK"}},
              {{0, "BLOCK"}, {2, "BOLT"}}, {{0, "ENDBLK"}}}),
      Concat({Insert("PLATE"), Insert("BOLT"), Insert("MISSING"), {{0, "INSERT"}, {67, "1"}, {2, "PLATE"}}}));
  const fixture::Loaded loaded = fixture::LoadText(text);
  ASSERT_TRUE(loaded.Result.Loaded());
  struct Row {
    std::string Name;
    int64_t Entities, Insertions;
  };
  std::vector<Row> rows;
  for (const DXF::BlockSummary& block : DXF::ListBlocks(loaded.Drawing)) {
    rows.push_back({block.Name, block.Entities, block.Insertions});
    // Index must lead back to the block in the drawing's own list, which also holds the ones left
    // out here.
    EXPECT_EQ(loaded.Drawing.Blocks[block.Index].Name, block.Name);
  }
  // BOLT: twice in PLATE, once in the model space and once in *D1; not the
  // second definition of the name. PLATE: once in the model space, not on sheets.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Name, "BOLT");
  EXPECT_EQ(rows[0].Entities, 2);
  EXPECT_EQ(rows[0].Insertions, 4);
  EXPECT_EQ(rows[1].Name, "PLATE");
  EXPECT_EQ(rows[1].Entities, 3);
  EXPECT_EQ(rows[1].Insertions, 1);
  EXPECT_EQ(rows[2].Name, "SPARE");
  EXPECT_EQ(rows[2].Entities, 0);
  EXPECT_EQ(rows[2].Insertions, 0);
  EXPECT_FALSE(DXF::ModelSpaceEmpty(loaded.Drawing));
  std::vector<std::string> all;
  for (const DXF::BlockSummary& block : DXF::ListBlocks(loaded.Drawing, DXF::AnonymousBlocks::Listed))
    all.push_back(block.Name + (block.Anonymous ? " anonymous" : ""));
  // The blocks keep the file's order, and the second BOLT is not listed again. The paper space
  // name comes back in capitals though the file mixes cases.
  EXPECT_EQ(all, (std::vector<std::string>{"BOLT", "PLATE", "SPARE", "*D1 anonymous", "*PAPER_SPACE anonymous",
                                           "PLAN|*U2 anonymous"}));
}

TEST(BlockList, AnonymousBlocksAndAnEmptyModelSpaceAreKnown) {
  // A star counts at the start of the name or right after a reference's bar, not further in, as
  // A*B shows. An empty name is anonymous too.
  for (const char* name : {"*D12", "*U3", "*Model_Space", "*PAPER_SPACE0", "PLAN|*D1", ""})
    EXPECT_TRUE(DXF::IsAnonymousBlock(name)) << name;
  for (const char* name : {"BOLT", "PLAN|DOOR", "A*B", "|X"}) EXPECT_FALSE(DXF::IsAnonymousBlock(name)) << name;
  // BOLT holds a line but is never inserted, so it puts nothing in the model space.
  const std::string library = Drawing(Concat({{{0, "BLOCK"}, {2, "BOLT"}}, Line("0"), {{0, "ENDBLK"}}}),
                                      {{0, "LINE"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
  EXPECT_TRUE(DXF::ModelSpaceEmpty(fixture::LoadText(library).Drawing)) << "a line on a sheet is not in the model";
  EXPECT_TRUE(DXF::ModelSpaceEmpty(fixture::LoadText(Drawing({}, {})).Drawing));
}

}  // namespace
