#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "dxf_fixture.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::LoadText;
using fixture::Pairs;

namespace {

const Pairs kHeader = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {9, "$INSBASE"},
                       {10, "0"}, {20, "0"}, {0, "ENDSEC"}};
const Pairs kTables = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "LAYER"},
                       {0, "ENDTAB"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {62, "7"},
                       {0, "LAYER"}, {2, "WALLS"}, {62, "1"}, {0, "ENDTAB"}, {0, "ENDSEC"}};
const Pairs kBlocks = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "DOOR"}, {0, "LINE"}, {11, "1"},
                       {0, "ENDBLK"}, {0, "ENDSEC"}};
const Pairs kEntities = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "CIRCLE"}, {0, "INSERT"}, {2, "DOOR"},
                         {0, "ENDSEC"}};

// The kinds of the entities read, with their counts: "ARC 9, LINE 13". A
// POLYLINE's VERTEX records count with it, an INSERT's ATTRIB records too.
std::string KindsRead(const DxfDrawing& drawing) {
  std::map<std::string, int> counts;
  for (const auto& entity : drawing.Entities)
    if (!entity.Kind.empty() && entity.Kind != "VERTEX" && entity.Kind != "ATTRIB") ++counts[std::string(entity.Kind)];
  std::string kinds;
  for (const auto& [kind, count] : counts) kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  return kinds;
}

std::string LayerNames(const std::vector<DxfLayer>& layers) {
  std::string names;
  for (const auto& layer : layers) names += (names.empty() ? "" : ", ") + layer.Name;
  return names;
}

// Writes `bytes` as the file `name` in `folder`, giving its path.
std::string WriteFile(const fixture::TemporaryFolder& folder, const std::string& name, const std::string& bytes) {
  const std::string path = (folder.Path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace

TEST(LoadDrawing, ReadsLayersBlocksAndEntitiesOfAWholeFile) {
  const auto loaded = LoadText(Dxf(Concat({kHeader, kTables, kBlocks, kEntities, {{0, "EOF"}}})));
  ASSERT_TRUE(loaded.Result.Loaded());
  EXPECT_EQ(loaded.Drawing.Version, "AC1009");
  ASSERT_EQ(loaded.Layers().size(), 2u) << "the LTYPE table's LAYER value is not a layer";
  EXPECT_EQ(loaded.Layers()[1].Name, "WALLS");
  ASSERT_EQ(loaded.Drawing.Blocks.size(), 1u);
  EXPECT_EQ(loaded.Drawing.Blocks[0].Entities.size(), 1u);
  ASSERT_EQ(loaded.Drawing.Entities.size(), 3u);
  EXPECT_EQ(loaded.Drawing.Entities[2].Kind, "INSERT");
  EXPECT_TRUE(loaded.Drawing.Problems.empty());
}

TEST(LoadDrawing, MissingSectionsLeavePlaceholders) {
  struct Case {
    const char* name;
    Pairs pairs;
    size_t layers, entities, problems;
  } cases[] = {
      {"no tables", Concat({kHeader, kBlocks, kEntities}), 0, 3, 0},
      {"no blocks", Concat({kHeader, kTables, kEntities}), 2, 3, 1},  // the INSERT's block is not defined
      {"no entities", Concat({kHeader, kTables, kBlocks}), 2, 0, 0},
      {"header only", kHeader, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto loaded = LoadText(Dxf(Concat({c.pairs, {{0, "EOF"}}})));
    ASSERT_TRUE(loaded.Result.Loaded()) << c.name;
    EXPECT_EQ(loaded.Layers().size(), c.layers) << c.name;
    EXPECT_EQ(loaded.Entities().size(), c.entities) << c.name;
    EXPECT_EQ(CountEntities(loaded.Drawing), int64_t(c.entities)) << c.name << ": the placeholder is not counted";
    EXPECT_GE(loaded.Drawing.Blocks.size(), 1u) << c.name;
    EXPECT_GE(loaded.Drawing.Entities.size(), 1u) << c.name << ": an empty entity stands in";
    EXPECT_EQ(loaded.Drawing.Problems.size(), c.problems) << c.name;
  }
}

TEST(LoadDrawing, ALoadReplacesEverythingOfTheLastOne) {
  DxfReader reader;
  DxfDrawing drawing;
  ASSERT_TRUE(LoadDrawingFromBytes(reader, Dxf(Concat({kTables, kEntities})), "a", drawing).Loaded());
  ASSERT_EQ(reader.LayerTable.size(), 2u);
  ASSERT_TRUE(LoadDrawingFromBytes(reader, Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}}), "b", drawing).Loaded());
  EXPECT_TRUE(reader.LayerTable.empty());
  ASSERT_EQ(drawing.Entities.size(), 1u);
  EXPECT_TRUE(drawing.Entities[0].Kind.empty());
}

TEST(LoadDrawing, DataAfterEofIsNotRead) {
  const auto loaded = LoadText(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "ENDSEC"}, {0, "EOF"}}) +
                               "garbage\n\x01\x02 not pairs\n0\nCIRCLE\n");
  EXPECT_EQ(loaded.Entities().size(), 1u);
  EXPECT_TRUE(loaded.Drawing.Problems.empty());
}

TEST(LoadDrawing, ManyProblemsAreCountedBeyondTheListed) {
  Pairs entities;
  for (int i = 0; i < 1500; ++i) entities.insert(entities.end(), {{0, "LINE"}, {62, "x"}});
  const auto loaded = LoadText(fixture::EntitiesFile(entities));
  EXPECT_EQ(loaded.Drawing.Problems.size(), DxfDrawing::kMaxProblems);
  EXPECT_EQ(loaded.Drawing.UnlistedProblems, 500);
}

TEST(LoadDrawing, FileSystemFailuresAreReported) {
  DxfReader reader;
  DxfDrawing drawing;
  const auto missing = LoadDrawing(reader, "/nonexistent/folder/plan.dxf", drawing);
  EXPECT_EQ(missing.Status, LoadStatus::CannotOpen);
  EXPECT_NE(missing.Message.find("/nonexistent/folder/plan.dxf"), std::string::npos);
  EXPECT_EQ(LoadDrawing(reader, testing::TempDir(), drawing).Status, LoadStatus::CannotOpen);
  EXPECT_EQ(LoadDrawing(reader, "/dev/zero", drawing).Status, LoadStatus::CannotOpen);
  EXPECT_EQ(drawing.Entities.size(), 1u);
}

TEST(LoadDrawing, EncodingsAndLineEndings) {
  const Pairs pairs = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "Ma\xDF"}, {1, "Gr\xF6\xDF" "e \x80"},
                       {0, "ENDSEC"}, {0, "EOF"}};
  const auto cp1252 = LoadText(Dxf(pairs, "\r\n"));
  ASSERT_EQ(cp1252.Entities().size(), 1u);
  EXPECT_EQ(fixture::Text(cp1252.Entities()[0], 4), "Größe €");
  EXPECT_EQ(cp1252.Entities()[0].Layer, "MAß") << "only ASCII letters are upper-cased";

  const auto utf8 = LoadText("\xEF\xBB\xBF" + Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {1, "Größe"},
                                                  {0, "ENDSEC"}}, "\r"));
  ASSERT_EQ(utf8.Entities().size(), 1u);
  EXPECT_EQ(fixture::Text(utf8.Entities()[0], 4), "Größe");
}

TEST(LoadDrawing, FromAFileOnDisk) {
  const fixture::TemporaryFolder folder;
  const std::string path = WriteFile(folder, "plan.dxf", Dxf(Concat({kTables, kEntities, {{0, "EOF"}}}), "\r\n"));
  DxfReader reader;
  DxfDrawing drawing;
  ASSERT_TRUE(LoadDrawing(reader, path, drawing).Loaded());
  EXPECT_EQ(drawing.Entities.size(), 3u);
  EXPECT_EQ(reader.LayerTable.size(), 2u);
}

// Progress ends at the file's size; a cancel set before the load leaves the
// empty drawing that a failed load leaves, and says so.
TEST(LoadDrawing, ReportsProgressAndHearsACancel) {
  const fixture::TemporaryFolder folder;
  const std::string text = Dxf(Concat({kTables, kEntities, {{0, "EOF"}}}));
  const std::string path = WriteFile(folder, "plan.dxf", text);
  DxfReader reader;
  std::vector<std::pair<int64_t, int64_t>> reports;
  reader.OnProgress = [&](int64_t done, int64_t total) { reports.emplace_back(done, total); };
  DxfDrawing drawing;
  ASSERT_TRUE(LoadDrawing(reader, path, drawing).Loaded());
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::pair(int64_t(text.size()), int64_t(text.size())));

  std::atomic<bool> cancel = true;
  reader.Cancel = &cancel;
  const LoadResult cancelled = LoadDrawing(reader, path, drawing);
  EXPECT_EQ(cancelled.Status, LoadStatus::Cancelled);
  EXPECT_NE(cancelled.Message.find("plan.dxf"), std::string::npos);
  EXPECT_EQ(drawing.Entities.size(), 1u);
  EXPECT_TRUE(drawing.Entities[0].Kind.empty());
  EXPECT_TRUE(reader.LayerTable.empty());
}

TEST(FieldFiles, EveryOneLoadsOrIsRefusedWithAReason) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".dxf" && entry.path().extension() != ".DXF") continue;
    const std::string name = entry.path().filename().string();
    DxfReader reader;
    DxfDrawing drawing;
    const LoadResult result = LoadDrawing(reader, entry.path().string(), drawing);
    if (!result.Loaded()) {
      EXPECT_NE(result.Status, LoadStatus::CannotOpen) << name << ": " << result.Message;
      EXPECT_NE(result.Message.find(name), std::string::npos) << name << ": " << result.Message;
      continue;
    }
    for (const auto& layer : reader.LayerTable)
      EXPECT_NE(layer.Name, "100") << name << ": a subclass marker read as a layer's name";
  }
}

TEST(FieldFiles, KnownContents) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  // What a trusted reader finds at the top level, of the kinds read here:
  // the model space and the active sheet's viewports.
  struct Case {
    const char* file;
    const char* kinds;
    const char* problem;  // part of the one problem reported, or nullptr for none
    const char* layers;   // nullptr: not checked
  } cases[] = {
      {"AC1003_LINE_Example.dxf", "ARC 9, LINE 13", nullptr, nullptr},
      {"ASCII_R12.dxf", "INSERT 1, LINE 2", nullptr, "0, ΛΑΓΕΡÄÜÖ"},
      {"bin_dxf_r12.dxf", "LINE 3", nullptr, "0"},
      {"colors.dxf", "CIRCLE 6, INSERT 4, LWPOLYLINE 4, MTEXT 14", nullptr, "0, BLUE, RED"},
      {"dimension_in_block.dxf", "DIMENSION 1, INSERT 2, LINE 1", nullptr, nullptr},
      {"dxf_unicode.dxf", "", nullptr, "0, DEFPOINTS, TSCHüSS MIT ü"},
      {"edgeminer_2_polylines.dxf", "ARC 22, LINE 57, TEXT 7", nullptr, nullptr},
      {"POLI-ALL210_12.DXF", "3DFACE 1, POLYLINE 30", nullptr, nullptr},
      {"R12_with_trash_beyond_EOF.dxf", "CIRCLE 1", nullptr, nullptr},
      {"recover01.dxf", "LINE 1441, TEXT 63", "stray ENDSEC", nullptr},  // a header section that ends twice
      {"small_r13.dxf", "POLYLINE 16", nullptr, nullptr},
      {"multi_insert_with_attribs.dxf", "INSERT 1", nullptr, nullptr},
      {"text.dxf", "ATTDEF 4, INSERT 1, LINE 47, LWPOLYLINE 78, MTEXT 30, TEXT 62, VIEWPORT 2", nullptr, nullptr},
      {"text_alignments.dxf", "CIRCLE 32, LINE 10, TEXT 16", nullptr, nullptr},
      {"uncommon.dxf",
       "ARC 1, ARC_DIMENSION 1, CIRCLE 1, DIMENSION 13, INSERT 1, LARGE_RADIAL_DIMENSION 2, LINE 19, "
       "LWPOLYLINE 6, MESH 1, MTEXT 19, MULTILEADER 2, POINT 6, POLYLINE 2, RAY 3, SOLID 1, SPLINE 1, VIEWPORT 2, XLINE 2",
       nullptr, nullptr},
      {"wipeout_random.dxf", "LINE 30, WIPEOUT 1", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    DxfReader reader;
    DxfDrawing drawing;
    const LoadResult result = LoadDrawing(reader, (folder / c.file).string(), drawing);
    ASSERT_TRUE(result.Loaded()) << result.Message;
    EXPECT_EQ(KindsRead(drawing), c.kinds) << c.file;
    if (c.problem) {
      ASSERT_EQ(drawing.Problems.size(), 1u) << c.file;
      EXPECT_NE(drawing.Problems[0].Message.find(c.problem), std::string::npos) << c.file;
    } else {
      EXPECT_TRUE(drawing.Problems.empty()) << c.file << ": line " << drawing.Problems[0].Line << ": "
                                            << drawing.Problems[0].Message;
    }
    if (c.layers) {
      EXPECT_EQ(LayerNames(reader.LayerTable), c.layers) << c.file;
    }
  }
}

// Memory that runs out is tried in a child process whose address space may
// grow only a little. AddressSanitizer and ThreadSanitizer reserve terabytes
// of shadow memory at start-up, under which no such limit can be set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELLORIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELLORIN_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

struct LimitedLoad {
  LoadStatus Status = LoadStatus::Loaded;
  std::string Message;
  size_t Entities = 0, Layers = 0;
  bool PlaceholderEntity = false;  // the one entity is the empty stand-in
};

size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Runs `load` in a child whose address space may grow by `headroom` bytes
// beyond what it holds at the start. Nothing when the child did not end
// normally, as when an exception escaped the load.
std::optional<LimitedLoad> LoadInLimitedMemory(size_t headroom,
                                               const std::function<LoadResult(DxfReader&, DxfDrawing&)>& load) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(AddressSpaceInUse() + headroom);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    DxfReader reader;
    DxfDrawing drawing;
    LoadResult result;
    try {
      result = load(reader, drawing);
    } catch (...) {
      ::_exit(4);  // not to the test framework, which would run on in the child
    }
    const std::string report = std::to_string(static_cast<int>(result.Status)) + "\n" +
                               std::to_string(drawing.Entities.size()) + "\n" +
                               std::to_string(reader.LayerTable.size()) + "\n" +
                               (drawing.Entities.empty() || drawing.Entities[0].Kind.empty() ? "1" : "0") + "\n" +
                               result.Message;
    const bool written = ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(written ? 0 : 3);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(got));
  ::close(channel[0]);
  int exit = 0;
  if (child < 0 || ::waitpid(child, &exit, 0) != child || !WIFEXITED(exit) || WEXITSTATUS(exit) != 0)
    return std::nullopt;
  std::istringstream fields(report);
  LimitedLoad loaded;
  int status = 0, placeholder = 0;
  fields >> status >> loaded.Entities >> loaded.Layers >> placeholder;
  fields.ignore(1);
  std::getline(fields, loaded.Message, '\0');
  loaded.Status = static_cast<LoadStatus>(status);
  loaded.PlaceholderEntity = placeholder == 1;
  return loaded;
}

}  // namespace

TEST(LoadDrawing, RunningOutOfMemoryIsAFailedLoadThatNamesTheFile) {
#ifdef PELLORIN_ADDRESS_SANITIZER
  GTEST_SKIP() << "no address-space limit can be set under a sanitizer's shadow memory";
#endif
  // Some 10 MB of lines, whose model takes several times that.
  constexpr size_t kLines = 300000;
  std::string text = Dxf(Concat({kTables, {{0, "SECTION"}, {2, "ENTITIES"}}}));
  for (size_t i = 0; i < kLines; ++i) text += "0\nLINE\n8\nWALLS\n10\n1\n20\n2\n11\n3\n21\n4\n";
  text += Dxf({{0, "ENDSEC"}, {0, "EOF"}});
  const fixture::TemporaryFolder folder;
  const std::string path = WriteFile(folder, "huge.dxf", text);
  constexpr size_t kHeadroom = 24 << 20;  // room for the file's bytes, not for its model

  const auto fromBytes = LoadInLimitedMemory(kHeadroom, [&](DxfReader& reader, DxfDrawing& drawing) {
    return LoadDrawingFromBytes(reader, text, "huge.dxf", drawing);
  });
  const auto fromFile = LoadInLimitedMemory(
      kHeadroom, [&](DxfReader& reader, DxfDrawing& drawing) { return LoadDrawing(reader, path, drawing); });
  for (const auto& [loaded, name] : {std::pair{fromBytes, std::string("huge.dxf")}, std::pair{fromFile, path}}) {
    ASSERT_TRUE(loaded) << name << ": the load ended the process";
    EXPECT_EQ(loaded->Status, LoadStatus::OutOfMemory) << name;
    EXPECT_EQ(loaded->Message, "not enough memory to read " + name);
    EXPECT_EQ(loaded->Entities, 1u) << name;
    EXPECT_TRUE(loaded->PlaceholderEntity) << name;
    EXPECT_EQ(loaded->Layers, 0u) << name << ": the layers read before are let go";
  }
  // Last: a load on threads leaves their malloc arenas reserved in this
  // process, and a child forked after it would grow into them unseen by the limit.
  EXPECT_EQ(LoadText(text).Entities().size(), kLines) << "without a limit the file loads";
}

// A file is judged by its first bytes before the rest is brought in: one
// whose first group already tells that it is no DXF file is refused having
// read nothing more (a sparse file of zeros the size of memory took seconds
// and all of it), while one whose first bytes leave it open is read whole.
TEST(LoadDrawing, AFileIsRefusedByItsFirstBytesBeforeTheRestIsRead) {
  constexpr off_t kSize = off_t(256) << 20;  // sparse: it takes no room on the disk
  const std::string padding(100000, ' ');
  struct Case {
    const char* Name;
    std::string Head;
    LoadStatus Status;
  } const cases[] = {
      {"zeros", "", LoadStatus::NotDxf},
      {"an entity before any section", "  0\nLINE\n  8\n0\n", LoadStatus::NotDxf},
      {"a bad group code", "999\nmade by hand\nABC\nSECTION\n", LoadStatus::NotDxf},
      // Comments longer than the first bytes judged: the rest tells.
      {"a long comment", "999\n" + padding + "\n  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n", LoadStatus::Loaded},
  };
  const fixture::TemporaryFolder folder;
  for (const Case& c : cases) {
    const std::string path = WriteFile(folder, "judged.dxf", c.Head);
    // A sparse tail of zeros past the head, which only a read of the whole would meet.
    if (c.Status != LoadStatus::Loaded) {
      ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
    }
    DxfReader reader;
    int64_t mostDone = 0;
    reader.OnProgress = [&](int64_t done, int64_t) { mostDone = std::max(mostDone, done); };
    DxfDrawing drawing;
    const LoadResult result = LoadDrawing(reader, path, drawing);
    EXPECT_EQ(result.Status, c.Status) << c.Name << ": " << result.Message;
    if (c.Status == LoadStatus::NotDxf) {
      EXPECT_EQ(result.Message, path + ": is not a DXF text file (it does not start with a SECTION)");
      EXPECT_EQ(mostDone, 0) << c.Name << ": the file was read before it was judged";
    }
  }
}
