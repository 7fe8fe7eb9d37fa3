// A file is mapped, not read, where the system can map it; one that another
// program cuts short while it is mapped costs a load, never the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dxf/loader.h"
#include "dxf/mapped_file.h"
#include "tests/drawing_dump.h"
#include "tests/dxf_fixture.h"

using namespace DXF;
using namespace fixture;

namespace {

constexpr size_t kPage = 4096;

std::string PatternedBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>('a' + (k * 7919) % 26);
  return bytes;
}

std::string LinesText(int lines) {
  std::string entities;
  for (int k = 0; k < lines; ++k)
    entities += "  0\nLINE\n  8\nWALLS\n 10\n" + std::to_string(k) + ".125\n 20\n0\n 11\n1\n 21\n1\n";
  return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace

// The pages past the end of a file cut short read as zeros and mark the
// mapping; those the file still holds read as they were. A file cut short
// before its pages are brought in gives the bytes it still holds.
TEST(MappedFile, PagesAFileNoLongerHoldsReadAsZerosAndAreReported) {
  const TemporaryFolder folder;
  const auto path = folder.Path() / "cut.bin";
  const std::string bytes = PatternedBytes(5 * kPage + 100);
  struct Case {
    bool CutBeforeBringingIn;
    size_t CutTo;
  } const cases[] = {{false, 2 * kPage + 10}, {false, 0}, {true, kPage + 1}, {false, bytes.size()}};
  for (const Case& test : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MappedFile mapped;
    ASSERT_TRUE(mapped.Map(fd, bytes.size()));
    const auto cut = [&] { ASSERT_EQ(::truncate(path.c_str(), off_t(test.CutTo)), 0); };
    if (test.CutBeforeBringingIn) cut();
    const FileRead read = mapped.BringIn(fd, 2, {}, nullptr);
    if (!test.CutBeforeBringingIn) cut();
    const std::string_view view = mapped.View();
    EXPECT_EQ(read.Bytes, test.CutBeforeBringingIn ? test.CutTo : bytes.size());
    EXPECT_EQ(read.CutShort, test.CutBeforeBringingIn) << "cut to " << test.CutTo;
    ASSERT_EQ(view.size(), read.Bytes);
    std::string seen(view);  // every byte looked at, those past the new end too
    const size_t kept = std::min(seen.size(), (test.CutTo + kPage - 1) / kPage * kPage);
    EXPECT_EQ(seen.substr(0, std::min(kept, test.CutTo)), bytes.substr(0, std::min(kept, test.CutTo)));
    EXPECT_EQ(seen.find_first_not_of('\0', kept), std::string::npos) << "past the file's new end";
    EXPECT_EQ(mapped.CutShort(), kept < seen.size()) << "cut to " << test.CutTo;
    ::close(fd);
  }
}

// A load whose file another program cuts short as it is read fails alike
// and leaves no part of a drawing, however early it was cut: mapped, while
// its pages come in or once they are in and read; read into memory, while
// it is read.
TEST(MappedFile, AFileCutShortWhileItLoadsIsAFailedLoadWheneverItWasCut) {
  const TemporaryFolder folder;
  const auto path = folder.Path() / "shrinking.dxf";
  const std::string text = LinesText(120000);  // pieces of 4 MB: more than one
  ASSERT_GT(text.size(), size_t(4) << 20);
  struct Case {
    const char* Name;
    bool Mapped, AfterBringingIn;
  } const cases[] = {{"mapped, cut as it comes in", true, false},
                     {"mapped, cut once it is in", true, true},
                     {"read, cut as it is read", false, false}};
  for (const Case& test : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // A file that is not mapped is read: every guarded mapping taken.
    std::vector<std::unique_ptr<MappedFile>> taken;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    while (!test.Mapped) {
      auto mapping = std::make_unique<MappedFile>();
      if (!mapping->Map(fd, kPage)) break;
      taken.push_back(std::move(mapping));
    }
    ::close(fd);
    DxfReader reader;
    reader.Threads = 1;
    bool cut = false;
    reader.OnProgress = [&](int64_t done, int64_t total) {
      if (cut || (done == total) != test.AfterBringingIn) return;
      cut = true;
      ASSERT_EQ(::truncate(path.c_str(), 200000), 0);
    };
    DxfDrawing drawing;
    const LoadResult result = LoadDrawing(reader, path.string(), drawing);
    ASSERT_TRUE(cut) << test.Name;
    EXPECT_EQ(result.Status, LoadStatus::CannotOpen) << test.Name;
    EXPECT_EQ(result.Message, path.string() + ": was cut short by another program while it was read") << test.Name;
    ASSERT_EQ(drawing.Entities.size(), 1u) << test.Name;
    EXPECT_TRUE(drawing.Entities[0].Kind.empty()) << test.Name << ": the placeholder alone";
  }
}

// Where the system maps no more files (here: every guarded mapping taken), a
// file is read into memory of the load's own instead, which is given back in
// file order as it is read, on one thread and on several: the same drawing.
TEST(MappedFile, AFileThatIsNotMappedIsReadAndGivesTheSameDrawing) {
  const TemporaryFolder folder;
  const auto path = folder.Path() / "plan.dxf";
  std::string text = LinesText(150000);
  text.insert(text.find("  0\nENDSEC"), "  0\nCIRCLE\n 10\n1\nX1\n 40\n2\n");  // a problem with its line
  std::ofstream(path, std::ios::binary) << text;
  const auto dump = [&](int threads) {
    DxfReader reader;
    reader.Threads = threads;
    DxfDrawing drawing;
    const LoadResult result = LoadDrawing(reader, path.string(), drawing);
    return result.Message + "\n" + DumpDrawing(drawing, reader.LayerTable);
  };
  const std::string mapped = dump(1);
  ASSERT_EQ(mapped, dump(4));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<std::unique_ptr<MappedFile>> taken;
  for (;;) {
    auto mapping = std::make_unique<MappedFile>();
    if (!mapping->Map(fd, kPage)) break;
    taken.push_back(std::move(mapping));
  }
  ::close(fd);
  ASSERT_GE(taken.size(), 8u);
  for (const int threads : {1, 4}) EXPECT_TRUE(dump(threads) == mapped) << "read on " << threads << " threads";
}
