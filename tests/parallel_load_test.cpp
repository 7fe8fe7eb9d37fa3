// Loading on several threads gives what loading on one gives: the same
// model and the same load report, line numbers included, for field files
// and for texts made to break the parts apart.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dxf/code_page.h"
#include "dxf/loader.h"
#include "dxf/parallel_load.h"
#include "dxf/text.h"
#include "dxf/thread_pool.h"
#include "tests/drawing_dump.h"
#include "tests/dxf_fixture.h"

using namespace DXF;
using namespace fixture;

namespace {

// Thread counts that cut a small text into parts at many different places.
constexpr int kThreadCounts[] = {2, 3, 5, 8, 13};

std::string DumpOfFile(const std::filesystem::path& path, int threads) {
  DxfReader reader;
  reader.Threads = threads;
  DxfDrawing drawing;
  const LoadResult result = LoadDrawing(reader, path.string(), drawing);
  return result.Message + "\n" + DumpDrawing(drawing, reader.LayerTable);
}

std::string DumpOfText(const std::string& text, int threads) {
  DxfReader reader;
  reader.Threads = threads;
  DxfDrawing drawing;
  const LoadResult result = LoadDrawingFromBytes(reader, text, "test.dxf", drawing);
  return result.Message + "\n" + DumpDrawing(drawing, reader.LayerTable);
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> DxfFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().filename() != "README.md" &&
        !entry.path().filename().string().starts_with("LICENSE"))
      files.push_back(entry.path());
  return files;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string EntitiesSection(const std::string& entities) {
  return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n";
}

std::string EntitiesText(const std::string& entities) { return EntitiesSection(entities) + "0\nEOF\n"; }

// Where two dumps part, for a failure of dumps too long for a diff of their lines.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return "\n  " + a.substr(line, at - line + 60) + "\nagainst\n  " + b.substr(line, at - line + 60);
}

}  // namespace

TEST(ParallelLoad, EveryFileReadsAsOnOneThread) {
  const std::filesystem::path source(PELLORIN_SOURCE_DIR);
  std::vector<std::filesystem::path> files = DxfFilesIn(SamplesFolder());
  for (const char* folder : {"tests/fuzz/seeds", "tests/fuzz/regressions"})
    for (auto& file : DxfFilesIn(source / folder)) files.push_back(file);
  const size_t ourFiles = files.size();
  for (auto& file : DxfFilesIn(CorpusFolder())) files.push_back(file);
  ASSERT_GT(ourFiles, 20u) << "the samples and the fuzz seeds are where they were";
  for (const auto& file : files) {
    const std::string oneThread = DumpOfFile(file, 1);
    // Also from bytes the caller holds, whose text is not given back as it is
    // read (and whose images are not looked up: there is no folder).
    const std::string text = FileText(file);
    const std::string bytesOnOneThread = DumpOfText(text, 1);
    for (const int threads : kThreadCounts) {
      ASSERT_EQ(DumpOfFile(file, threads), oneThread) << file << " on " << threads << " threads";
      ASSERT_EQ(DumpOfText(text, threads), bytesOnOneThread) << file << " from bytes on " << threads << " threads";
    }
  }
}

// Megabytes of text, read a step at a time on one thread and in parts on
// several, each giving back the pages it has read, with broken entities and
// code-page texts all through it.
TEST(ParallelLoad, ALargeFileReadsAsItsBytesDoWhileItsTextIsGivenBack) {
  std::string entities;
  for (int k = 0; k < 50000; ++k) {
    entities += "  0\r\nLINE\r\n  8\r\nGeb\xE4ude_" + std::to_string(k % 97) + "\r\n 10\r\n" +
                std::to_string(k * 1.234567890123456) + "\r\n 20\r\n2\r\n 11\r\n3\r\n 21\r\n4\r\n";
    if (k % 997 == 0) entities += "  0\r\nCIRCLE\r\n 10\r\n1\r\nX1\r\n 40\r\n2\r\n";
    if (k % 1999 == 0) entities += "  0\r\nHATCH\r\n  8\r\n0\r\n  0\r\nTEXT\r\n  1\r\n0\r\nLINE\r\n";
  }
  const std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + entities + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  ASSERT_GT(text.size(), size_t(3) << 20);
  const TemporaryFolder folder;
  const auto path = folder.Path() / "large.dxf";
  std::ofstream(path, std::ios::binary) << text;
  const std::string fromBytes = DumpOfText(text, 1);
  for (const int threads : {1, 2, 8}) EXPECT_EQ(DumpOfFile(path, threads), fromBytes) << threads << " threads";
}

// A text of parts larger than the step a part is read in, on one thread and
// on two: the parsing is told from near the start to the text's size,
// growing, and the drawing is the one the text read whole gives.
TEST(ParallelLoad, TheParsingIsToldAsThePartsAreRead) {
  std::string entities;
  for (int k = 0; k < 240000; ++k)
    entities += "0\nLINE\n8\nL" + std::to_string(k % 13) + "\n10\n" + std::to_string(k) + "\n20\n2\n11\n3\n21\n4\n";
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n" +
                             Repeated("0\nBLOCK\n2\nB\n0\nLINE\n10\n1\n0\nENDBLK\n", 20000) + "0\nENDSEC\n";
  const std::string text = blocks + EntitiesText(entities);
  ASSERT_GT(text.size(), size_t(8) << 20);
  const TemporaryFolder folder;
  const auto path = folder.Path() / "told.dxf";
  std::ofstream(path, std::ios::binary) << text;
  const std::string whole = DumpOfText(text, 1);
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    DxfReader reader;
    reader.Threads = threads;
    std::vector<int64_t> told;
    reader.OnParsed = [&](int64_t parsed, int64_t total) {
      EXPECT_EQ(total, int64_t(text.size()));
      told.push_back(parsed);
    };
    DxfDrawing drawing;
    ASSERT_TRUE(LoadDrawing(reader, path.string(), drawing).Loaded());
    EXPECT_EQ("\n" + DumpDrawing(drawing, reader.LayerTable), whole);
    // How much the other thread has read by each step of this one's varies
    // (on a loaded machine it may have read its whole part); the steps are there.
    ASSERT_GE(told.size(), 3u);
    EXPECT_LT(told.front(), int64_t(text.size() * 3 / 4));
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), int64_t(text.size()));
  }
}

// Each text is long enough to be cut into parts many times over, and each
// holds something a part boundary could break.
TEST(ParallelLoad, TextsThatBreakPartsReadAsOnOneThread) {
  const std::string line = "0\nLINE\n8\nWALLS\n10\n1.5\n20\n2\n11\n3\n21\n4\n";
  const std::string polyline = "0\nPOLYLINE\n8\nP\n66\n1\n70\n1\n" + Repeated("0\nVERTEX\n8\nP\n10\n1\n20\n2\n", 5) +
                               "0\nSEQEND\n";
  struct Case {
    const char* Name;
    std::string Text;
    const char* LineEnd = "\n";
  };
  std::string manyKinds;
  for (int k = 0; k < 90; ++k) manyKinds += "0\nKIND" + std::to_string(k) + "\n8\n0\n" + line;
  const Case cases[] = {
      {"a bad code line inside an entity", EntitiesText(Repeated(line + "0\nCIRCLE\n10\n1\nX1\n5\n40\n2\n", 60))},
      // A text value "0" followed by a broken code line "LINE" looks like a part start.
      {"a value that looks like a part start", EntitiesText(Repeated(line + "0\nTEXT\n10\n1\n20\n2\n40\n1\n1\n0\nLINE\n"
                                                                            "8\nX\n10\n5\n20\n6\n",
                                                                     60))},
      {"a file that ends inside an entity", "0\nSECTION\n2\nENTITIES\n" + Repeated(line, 80) + "0\nLINE\n8\nA\n10\n"},
      {"a file that ends after a code line", "0\nSECTION\n2\nENTITIES\n" + Repeated(line, 80) + "0\nLINE\n8\n"},
      {"a section without ENDSEC", "0\nSECTION\n2\nENTITIES\n" + Repeated(line, 80) + "0\nEOF\n"},
      {"stray keywords in the section",
       EntitiesText(Repeated(line + "0\nENDBLK\n8\n0\n" + line + "0\nTABLE\n2\nX\n0\nENDTAB\n", 40))},
      {"more skipped kinds than are kept apart", EntitiesText(manyKinds)},
      {"more problems than are listed", EntitiesText(Repeated(line + "0\nCIRCLE\n62\nred\n10\n1\n40\n1\n", 1200))},
      {"polylines with their vertices", EntitiesText(Repeated(polyline + line, 40))},
      // Entities of a few bytes each: more than the list keeps room for while its parts are read.
      {"entities smaller than any guess", EntitiesText(Repeated("0\nPOINT\n10\n1\n", 800) + Repeated(line, 20))},
      {"insertions of blocks that are not defined",
       EntitiesText(Repeated("0\nINSERT\n2\nNOWHERE\n10\n1\n20\n1\n0\nINSERT\n2\nELSEWHERE\n" + line, 50))},
      {"CRLF line ends", EntitiesText(Repeated(line + polyline, 40)), "\r\n"},
      {"lone CR line ends", EntitiesText(Repeated(line + polyline, 40)), "\r"},
      // Problems give line numbers, counted apart for each part.
      {"bad code lines after CRLF", EntitiesText(Repeated(line + "0\nCIRCLE\n10\n1\nX1\n5\n40\n2\n", 60)),
       "\r\n"},
      {"bad code lines among mixed line ends",
       EntitiesText(Repeated("0\r\nLINE\r8\nW\r\n10\r1\n20\n2\r\n11\n3\r21\n4\n0\nCIRCLE\r\n10\r1\nX1\n5\r\n40\n2\r", 60))},
      // The list is looked through for strays in shares of 65,536 entities.
      {"a stray attribute where a share of the list starts",
       EntitiesText(Repeated("0\nPOINT\n10\n1\n20\n1\n", 65536) + "0\nATTRIB\n1\nv\n2\nT\n" + line)},
      {"two ENTITIES sections", EntitiesSection(Repeated(line, 50)) + EntitiesText(Repeated(polyline, 30))},
      {"Windows-1252 names and texts",
       EntitiesText(Repeated("0\nTEXT\n8\nGeb\xE4ude\n10\n1\n20\n2\n40\n1\n1\n\xD8 12 \xB1 0,1 \x80\n" + line, 60))},
  };
  for (const Case& test : cases) {
    const std::string text = ReplaceAll(test.Text, "\n", test.LineEnd);
    const std::string oneThread = DumpOfText(text, 1);
    for (const int threads : kThreadCounts) {
      const std::string onThreads = DumpOfText(text, threads);
      ASSERT_TRUE(onThreads == oneThread) << test.Name << " on " << threads << " threads:"
                                          << FirstDifference(onThreads, oneThread);
    }
  }
}

TEST(ParallelLoad, PartsStartAtEntitiesThatStandAlone) {
  const std::string text =
      EntitiesText(Repeated("0\nPOLYLINE\n8\nP\n66\n1\n" + Repeated("0\nVERTEX\n10\n1\n20\n2\n", 7) +
                                "0\nSEQEND\n0\nINSERT\n2\nB\n66\n1\n" + Repeated("0\nATTRIB\n1\nv\n2\nT\n", 4) +
                                "0\nSEQEND\n0\nREGION\n8\n0\n",
                            30)) +
      Repeated("0\nLINE\n10\n1\n", 50);  // past the section's end: no part starts there
  const size_t sectionEnd = text.find("ENDSEC");
  const size_t from = text.find("0\nPOLYLINE");
  const std::vector<size_t> starts = FindPartStarts(text, from, 200);
  ASSERT_GT(starts.size(), 20u);
  EXPECT_EQ(starts.front(), from);
  for (size_t k = 1; k < starts.size(); ++k) {
    EXPECT_GT(starts[k], starts[k - 1]);
    EXPECT_LT(starts[k], sectionEnd);
    EXPECT_EQ(text[starts[k] - 1], '\n');
    const std::string keyword = text.substr(starts[k] + 2, text.find('\n', starts[k] + 2) - starts[k] - 2);
    EXPECT_TRUE(text.substr(starts[k], 2) == "0\n" && (keyword == "POLYLINE" || keyword == "INSERT"))
        << "the part at " << starts[k] << " starts at " << keyword;
  }
}

TEST(ParallelLoad, ACancelAfterTheFileIsReadEndsALoadOnThreads) {
  const TemporaryFolder folder;
  const auto path = folder.Path() / "cancelled.dxf";
  std::ofstream(path, std::ios::binary) << EntitiesText(Repeated("0\nLINE\n8\nA\n10\n1\n20\n2\n11\n3\n21\n4\n", 3000));
  std::atomic<bool> cancel{false};
  DxfReader reader;
  reader.Threads = 4;
  reader.Cancel = &cancel;
  // Set once the last bytes are in: reading the file is done, its parts are not.
  reader.OnProgress = [&](int64_t done, int64_t total) { cancel = done == total; };
  DxfDrawing drawing;
  const LoadResult result = LoadDrawing(reader, path.string(), drawing);
  EXPECT_EQ(result.Status, LoadStatus::Cancelled);
  ASSERT_EQ(drawing.Entities.size(), 1u);
  EXPECT_TRUE(drawing.Entities[0].Kind.empty());
}

// Texts whose sequences of two, three and four bytes, whole and broken, fall
// at every place around the cuts between the shares that threads check.
TEST(ParallelLoad, Utf8ChecksAlikeInSharesAsWhole) {
  const std::string sequences[] = {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x82",
                                   "\x82\xAC", "\xC0\xAF", "\xED\xA0\x80", "\x80\x80\x80\x80"};
  int invalid = 0;
  for (const std::string& sequence : sequences) {
    for (size_t at = 0; at < 40; ++at) {
      const std::string text = std::string(at, 'a') + sequence + std::string(37 - at % 37, 'z');
      const bool whole = IsValidUtf8(text);
      invalid += !whole;
      for (int threads = 2; threads <= 9; ++threads)
        ASSERT_EQ(IsValidUtf8OnThreads(text, threads), whole) << "after " << at << " on " << threads << " threads";
    }
  }
  EXPECT_EQ(invalid, 5 * 40) << "the broken sequences, and only they, are invalid";
}

// A Windows-1252 file grows as it is decoded: where it was read when the room
// kept past its bytes holds the growth, in memory beside it when its texts are
// nearly all bytes above 0x7F. Either way it reads as its bytes do.
TEST(ParallelLoad, AWindows1252FileReadsAsItsBytesWhereverItIsDecoded) {
  struct Case {
    std::string Entities, Decoded;  // and a spelling that only decoding gives
  } const cases[] = {
      {Repeated("0\nTEXT\n8\nGeb\xE4ude\n10\n1\n20\n2\n40\n1\n1\nplain words\n", 2000), "GEB\xC3\xA4UDE"},
      {Repeated("0\nTEXT\n8\n\xC4\xD6\n10\n1\n20\n2\n40\n1\n1\n" + std::string(60, '\x80') + "\n", 2000),
       "\xE2\x82\xAC\xE2\x82\xAC"},
  };
  const TemporaryFolder folder;
  for (const Case& test : cases) {
    const std::string text = EntitiesText(test.Entities);
    const auto path = folder.Path() / "code-page.dxf";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    const std::string fromBytes = DumpOfText(text, 1);
    ASSERT_NE(fromBytes.find(test.Decoded), std::string::npos) << fromBytes.substr(0, 300);
    for (const int threads : {1, 4})
      EXPECT_EQ(DumpOfFile(path, threads), fromBytes) << threads << " threads, " << text.size() << " bytes";
  }
}

// Pieces of a file read side by side land where they belong, whatever their
// number; a file shorter than the size it was asked for (one that shrank
// after its size was taken) gives what it holds and is reported cut short; a
// cancel reads nothing.
TEST(ParallelLoad, AFileReadInPiecesOnThreadsIsItsBytes) {
  constexpr size_t kPiece = size_t(4) << 20;  // as the reading cuts a file
  const TemporaryFolder folder;
  const auto path = folder.Path() / "pieces.bin";
  std::string bytes(3 * kPiece + 4097, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
  std::ofstream(path, std::ios::binary) << bytes;
  struct Case {
    size_t Asked, Expected;
    int Threads;
  } const cases[] = {
      {bytes.size(), bytes.size(), 1},     {bytes.size(), bytes.size(), 3}, {bytes.size(), bytes.size(), 8},
      {kPiece, kPiece, 2},                 {kPiece + 1, kPiece + 1, 2},     {1, 1, 4},
      {bytes.size() + kPiece, bytes.size(), 8},  // the file shrank by more than a piece
      {bytes.size() + 10, bytes.size(), 2},      // by a few bytes
  };
  for (const Case& test : cases) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string buffer(test.Asked, '#');
    int64_t lastDone = -1;
    const FileRead read = ReadFileOnThreads(fd, buffer.data(), test.Asked, test.Threads,
                                            [&](int64_t done, int64_t total) {
                                              EXPECT_EQ(total, int64_t(test.Asked));
                                              lastDone = done;
                                            }, nullptr);
    ::close(fd);
    EXPECT_EQ(read.Bytes, test.Expected) << test.Asked << " bytes on " << test.Threads << " threads";
    EXPECT_EQ(read.Error, 0);
    EXPECT_FALSE(read.Cancelled);
    EXPECT_EQ(read.CutShort, test.Expected < test.Asked) << test.Asked << " bytes on " << test.Threads << " threads";
    EXPECT_EQ(lastDone, int64_t(test.Expected)) << "the last progress is the bytes read";
    EXPECT_TRUE(buffer.compare(0, test.Expected, bytes, 0, test.Expected) == 0) << test.Asked << " bytes";
  }
  const std::atomic<bool> cancel{true};
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string buffer(bytes.size(), '#');
  const FileRead read = ReadFileOnThreads(fd, buffer.data(), bytes.size(), 4, {}, &cancel);
  ::close(fd);
  EXPECT_TRUE(read.Cancelled);
  EXPECT_EQ(read.Bytes, 0u);
}

TEST(ParallelLoad, ThreadCountFollowsTheRequestTheEnvironmentAndTheSize) {
  const size_t large = size_t(100) << 20;
  // The cores this process may run on (taskset narrows them), eight at most.
  const int cores = std::clamp(UsableCores(), 1, 8);
  ::unsetenv("PELLORIN_THREADS");
  EXPECT_EQ(LoadThreadCount(0, 1000), 1) << "a small file";
  EXPECT_EQ(LoadThreadCount(0, large), cores);
  EXPECT_EQ(LoadThreadCount(3, 1000), 3) << "asked for";
  ::setenv("PELLORIN_THREADS", "5", 1);
  EXPECT_EQ(LoadThreadCount(0, 1000), 5);
  EXPECT_EQ(LoadThreadCount(2, large), 2) << "the request over the environment";
  ::setenv("PELLORIN_THREADS", "many", 1);
  EXPECT_EQ(LoadThreadCount(0, large), cores) << "a setting that is no number is not heard";
  ::unsetenv("PELLORIN_THREADS");
}

// Every byte at every place in an eight-byte word: as glibc's iconv reads
// CP1252, the five bytes it leaves unassigned as the code points of the same
// number.
TEST(ParallelLoad, Windows1252DecodesAsIconvDoesAtEveryPlaceInAWord) {
  std::string text, utf8;
  for (int byte = 0x01; byte < 0x100; ++byte) {
    const std::string alone(1, static_cast<char>(byte));
    const std::optional<std::string> byIconv = ConvertToUtf8(alone, "CP1252");
    ASSERT_TRUE(byIconv);
    const bool unassigned = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    const std::string expected = unassigned ? std::string{static_cast<char>(0xC2), static_cast<char>(byte)} : *byIconv;
    for (size_t at = 0; at < 19; ++at) {
      const std::string piece = std::string(at, 'a') + alone + std::string(at % 5, 'z') + alone;
      const std::string pieceUtf8 = std::string(at, 'a') + expected + std::string(at % 5, 'z') + expected;
      ASSERT_EQ(Windows1252ToUtf8(piece), pieceUtf8) << "byte " << byte << " after " << at;
      text += piece, utf8 += pieceUtf8;
    }
  }
  EXPECT_EQ(Windows1252ToUtf8(text), utf8) << "all at once";
}

namespace {

// The text with every 'e' and 'a' spelled by a byte above 0x7F, as Windows-1252
// writes "é" and "€", wherever they stand: in names, texts, numbers, keywords
// and code lines alike.
std::string WithWindows1252Letters(std::string text) {
  for (char& c : text) {
    if (c == 'e') c = '\xE9';
    else if (c == 'a') c = '\x80';
  }
  return text;
}

bool NamesAnotherCodePage(const std::string& text) {
  std::vector<LoadProblem> problems;
  return ConvertByHeaderCodePage(text, problems).has_value() || !problems.empty();
}

}  // namespace

// A Windows-1252 text is decoded value by value as the reader meets its bytes
// above 0x7F: it reads as the same text decoded whole beforehand does, model
// and load report alike, on one thread and in parts. Field files with their
// letters turned into such bytes put them in every kind of value; the
// fixtures put them where values are not what the reader keeps (code lines,
// keywords, the text's last byte) and in values longer than a look of the reader's.
TEST(ParallelLoad, AWindows1252TextReadsAsTheSameTextDecodedWhole) {
  const std::filesystem::path source(PELLORIN_SOURCE_DIR);
  std::vector<std::string> texts = {
      EntitiesText("0\nLIN\xC9\n8\nx\n0\nLINE\n8\n\xC4" + std::string(40, 'q') + "\xD6\n10\n1\n20\n2\n11\n3\n21\n4\n"),
      EntitiesText("0\nTEXT\n1\xB1\n5\n0\nTEXT\n10\n1\n20\n1\n40\n2\n1\n\xB1" "5\xB0\n62\n\xB1\n"),
      "0\nSECTION\n2\nENTITIES\n0\nJUNK\xDC\n0\nENDSEC\n0\n\xDC" "BER\n0\nEOF\n\xE4",
      "999\nkomment \xE4\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nGr\xFCn\n62\n3\n6\nDASH\xC9" "D\n"
      "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSt\xE4nd\n3\nschr\xE4g.ttf\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\nGr\xFCn\n7\nst\xC4nd\n10\n0\n20\n0\n40\n1\n1\nT\xFCr\n0\nENDSEC\n0\nEOF\n",
  };
  std::vector<std::filesystem::path> files = DxfFilesIn(SamplesFolder());
  for (const char* folder : {"tests/fuzz/seeds", "tests/fuzz/regressions"})
    for (auto& file : DxfFilesIn(source / folder)) files.push_back(file);
  for (auto& file : DxfFilesIn(CorpusFolder())) files.push_back(file);
  for (const auto& file : files) {
    const std::string text = FileText(file);
    // Binary files and those whose header names its own code page or that
    // open with a UTF-8 mark are read otherwise than as Windows-1252.
    if (text.starts_with("AutoCAD Binary DXF") || text.starts_with("\xEF\xBB\xBF") || NamesAnotherCodePage(text))
      continue;
    texts.push_back(WithWindows1252Letters(text));
  }
  ASSERT_GT(texts.size(), 24u) << "the samples and the fuzz seeds are where they were";
  for (const std::string& text : texts) {
    if (IsValidUtf8(text)) continue;  // a file without those letters
    const std::string decodedWhole = DumpOfText(Windows1252ToUtf8(text), 1);
    for (const int threads : {1, 4})
      ASSERT_EQ(DumpOfText(text, threads), decodedWhole) << text.substr(0, 200) << "\non " << threads << " threads";
  }
}

// The work shared out on the process's threads: every index once, whatever
// the count of threads and of indices; nothing started per call.
TEST(ThreadsOfTheProcess, RunEveryIndexOnce) {
  const struct {
    int Threads;
    size_t Count;
  } cases[] = {{1, 0}, {1, 5}, {0, 5}, {-3, 2}, {4, 0}, {4, 1}, {4, 3}, {8, 1000}, {16, 7}, {64, 200}};
  for (const auto& c : cases) {
    std::vector<std::atomic<int>> runs(c.Count);
    ForEachOnThreads(c.Threads, c.Count, [&](size_t index) { runs[index].fetch_add(1); });
    for (size_t index = 0; index < c.Count; ++index)
      EXPECT_EQ(runs[index].load(), 1) << c.Threads << " threads, " << c.Count << " indices, index " << index;
  }
}

TEST(ThreadsOfTheProcess, OneThreadOrOneIndexRunsOnTheCaller) {
  const struct {
    int Threads;
    size_t Count;
  } cases[] = {{1, 50}, {0, 50}, {8, 1}};
  for (const auto& c : cases) {
    std::atomic<int> elsewhere{0};
    const std::thread::id caller = std::this_thread::get_id();
    ForEachOnThreads(c.Threads, c.Count, [&](size_t) { elsewhere += std::this_thread::get_id() != caller; });
    EXPECT_EQ(elsewhere.load(), 0) << c.Threads << " threads, " << c.Count << " indices";
  }
}

// Calls one after another take the threads the first started, where
// starting threads at each call would leave the pool as it was.
TEST(ThreadsOfTheProcess, AreKeptFromCallToCall) {
  ForEachOnThreads(4, 64, [](size_t) {});
  const size_t kept = ProcessThreadPool().Threads();
  EXPECT_GE(kept, 3u);
  std::mutex mutex;
  std::set<std::thread::id> ran;
  for (int call = 0; call < 50; ++call)
    ForEachOnThreads(4, 64, [&](size_t) {
      const std::lock_guard lock(mutex);
      ran.insert(std::this_thread::get_id());
    });
  EXPECT_EQ(ProcessThreadPool().Threads(), kept);
  EXPECT_LE(ran.size(), kept + 1);
}

// A task that shares out work of its own, on every thread of the pool at
// once, finishes: each call does what no other thread takes.
TEST(ThreadsOfTheProcess, NestedCallsFinish) {
  std::atomic<size_t> innermost{0};
  ForEachOnThreads(8, 16, [&](size_t) {
    ForEachOnThreads(8, 16, [&](size_t) { ForEachOnThreads(8, 16, [&](size_t) { innermost.fetch_add(1); }); });
  });
  EXPECT_EQ(innermost.load(), 16u * 16u * 16u);
}

// What a task throws comes back to the caller once, on one thread or many,
// nested too, and the threads go on serving the calls after it.
TEST(ThreadsOfTheProcess, HandBackWhatATaskThrows) {
  for (const int threads : {1, 2, 8}) {
    std::atomic<int> started{0};
    const auto failing = [&](size_t index) {
      started.fetch_add(1);
      if (index == 5) throw std::bad_alloc();
    };
    EXPECT_THROW(ForEachOnThreads(threads, 1000, failing), std::bad_alloc) << threads << " threads";
    // On one thread nothing runs after it; on several, the tasks under way.
    if (threads == 1) {
      EXPECT_EQ(started.load(), 6);
    }
    EXPECT_THROW(ForEachOnThreads(threads, 4, [&](size_t k) { ForEachOnThreads(threads, 100, [&](size_t i) {
                   if (k == 2 && i == 50) throw std::runtime_error("inner");
                 }); }),
                 std::runtime_error)
        << threads << " threads, nested";
    std::atomic<size_t> after{0};
    ForEachOnThreads(threads, 100, [&](size_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 100u) << threads << " threads";
  }
}

// A pool of its own runs every job posted, the last ones too when it is
// destroyed with jobs still queued.
TEST(ThreadsOfTheProcess, APoolRunsItsQueuedJobsBeforeItEnds) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool;
    for (int job = 0; job < 200; ++job)
      ASSERT_TRUE(pool.Post([&] { ran.fetch_add(1); }, 2));
    EXPECT_EQ(pool.Threads(), 2u);
  }
  EXPECT_EQ(ran.load(), 200);
}
