// pellorin-render --batch run as a user runs it: the outputs' names, the
// report, the exit status, the skip on a second run, and no partial file
// left, whatever the list holds or however the batch ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dxf_fixture.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

// pellorin-render run with `arguments`, after `before` on its command line
// (such as "cat LIST |"); its report is what it printed.
fixture::ToolRun RunBatch(const std::vector<std::string>& arguments, const std::string& before = "") {
  return fixture::RunTool(PELLORIN_RENDER, arguments, before);
}

// The regular files under `folder`, relative to it, in order.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

bool HasPartialFile(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().find(".partial") != std::string::npos) return true;
  return false;
}

// Whether the file is a PNG file to its end chunk.
bool WholePng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  return bytes.starts_with("\x89PNG\r\n\x1a\n") && bytes.size() > 12 &&
         bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
}

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

const std::string kDrawing = fixture::EntitiesFile({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "40"}, {21, "30"},
                                                    {0, "CIRCLE"}, {8, "0"}, {10, "20"}, {20, "15"}, {40, "9"}});

}  // namespace

// Every kind of entry a list may hold, from drawings in nested folders to
// names that cannot be drawn: each drawn once to its place below the folder
// the entries share, or reported with its reason; drawn again only when it
// is newer than its output.
TEST(BatchRender, DrawsEachFileOnceAndReportsWhyTheOthersFailed) {
  const fixture::TemporaryFolder temporary;
  ASSERT_FALSE(temporary.Path().empty());
  const fs::path in = temporary.Path() / "in", out = temporary.Path() / "out";
  const std::string latin = "caf\xE9";  // é in Latin-1, no UTF-8 character
  for (const char* name : {"site/a.dxf", "site/sub/b.dxf", "other/c.DXF", "blocked/d.dxf", "locked/e.dxf"})
    WriteFile(in / name, kDrawing);
  WriteFile(in / (latin + ".dxf"), kDrawing);
  WriteFile(in / "notes.dxf", "not a drawing\n");
  fs::create_directories(in / "folder");
  // An output folder that cannot be made: a file holds its name.
  WriteFile(out / "blocked", "a file, not a folder");
  // An output folder that cannot be written, but for root, which writes in any.
  const bool root = ::geteuid() == 0;
  fs::create_directories(out / "locked");
  ::chmod((out / "locked").c_str(), 0555);

  struct Entry {
    std::string Listed;  // below `in`
    const char* Output;  // below `out`, where it is drawn
    const char* Says;    // in the report, where it fails
  };
  std::vector<Entry> entries = {
      {"site/a.dxf", "site/a.png", nullptr},
      {"site/sub/b.dxf", "site/sub/b.png", nullptr},
      {"other/c.DXF", "other/c.png", nullptr},
      {latin + ".dxf", "caf\xE9.png", nullptr},
      {"site/../site/a.dxf", nullptr, nullptr},  // listed twice
      {"site/a.dxf", nullptr, nullptr},          // and a third time
      {"missing.dxf", nullptr, "missing.dxf: No such file or directory"},
      {"folder", nullptr, "folder: is a folder"},
      {"notes.dxf", nullptr, "notes.dxf: is not a DXF text file"},
      {"blocked/d.dxf", nullptr, "blocked/d.dxf: cannot make the folder"},
      {"locked/e.dxf", root ? "locked/e.png" : nullptr, root ? nullptr : "locked/e.dxf: cannot write"},
  };
  std::string list;
  std::vector<std::string> expected = {"blocked"};
  for (const Entry& entry : entries) {
    list += (in / entry.Listed).string() + "\n";
    if (entry.Output) expected.push_back(entry.Output);
  }
  std::sort(expected.begin(), expected.end());
  const fs::path listFile = temporary.Path() / "list";
  WriteFile(listFile, list);
  const std::string written = std::to_string(expected.size() - 1);
  const std::string failed = root ? "4" : "5";

  const fixture::ToolRun first = RunBatch({"--batch", listFile.string(), "--out-dir", out.string(), "--size", "64x48"});
  EXPECT_EQ(first.Status, 1) << first.Output;
  for (const Entry& entry : entries)
    if (entry.Says) {
      EXPECT_NE(first.Output.find(entry.Says), std::string::npos) << entry.Says << "\n" << first.Output;
    }
  EXPECT_NE(first.Output.find("written " + written + ", skipped 2 (0 up to date, 2 listed twice), failed " + failed),
            std::string::npos)
      << first.Output;
  EXPECT_EQ(FilesUnder(out), expected);
  EXPECT_TRUE(WholePng(out / "site/sub/b.png"));
  EXPECT_FALSE(HasPartialFile(out));

  // Run again from standard input, nothing is newer than its output: all is skipped.
  const auto drawnAt = fs::last_write_time(out / "site/a.png");
  const fixture::ToolRun again = RunBatch({"--batch", "-", "--out-dir", out.string(), "--size", "64x48"},
                                  "cat '" + listFile.string() + "' |");
  EXPECT_EQ(again.Status, 1) << again.Output;
  EXPECT_NE(again.Output.find("written 0, skipped " + std::to_string(expected.size() + 1) + " (" + written +
                              " up to date, 2 listed twice), failed " + failed),
            std::string::npos)
      << again.Output;
  EXPECT_EQ(fs::last_write_time(out / "site/a.png"), drawnAt);

  // A drawing changed since is drawn again; a list that holds no failure
  // ends with 0. Its files share a folder of their own: --base keeps the
  // names of before.
  fs::last_write_time(in / "site/a.dxf", drawnAt + std::chrono::hours(1));
  WriteFile(listFile, (in / "site/a.dxf").string() + "\n" + (in / "site/sub/b.dxf").string() + "\n");
  const fixture::ToolRun changed = RunBatch(
      {"--batch", listFile.string(), "--out-dir", out.string(), "--base", in.string(), "--size", "64x48"});
  EXPECT_EQ(changed.Status, 0) << changed.Output;
  EXPECT_NE(changed.Output.find("written 1, skipped 1 (1 up to date, 0 listed twice), failed 0"), std::string::npos)
      << changed.Output;
  EXPECT_EQ(FilesUnder(out), expected);
  ::chmod((out / "locked").c_str(), 0755);
}

TEST(BatchRender, RefusesBadCommandLinesAndAnOutputFolderItCannotMake) {
  const fixture::TemporaryFolder temporary;
  ASSERT_FALSE(temporary.Path().empty());
  const fs::path list = temporary.Path() / "list", plain = temporary.Path() / "plain";
  WriteFile(list, (fixture::SamplesFolder() / "floor_plan_r12.dxf").string() + "\n");
  WriteFile(plain, "a file, not a folder");
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    std::string Says;
  };
  const Case cases[] = {
      {{"--batch", list.string()}, 2, "--batch needs --out-dir DIR"},
      {{"--batch", list.string(), "--out-dir", "x", "-o", "y.png"}, 2, "--batch writes into --out-dir, not -o"},
      {{"--batch", list.string(), "--out-dir", "x", "--format", "tif"}, 2, "--format tif: use png, jpg, svg or pdf"},
      {{"--batch", list.string(), "--out-dir", "x", "--thumbnail", "64"}, 2, "--thumbnail writes one file"},
      {{"--out-dir", "x", list.string(), "-o", "y.png"}, 2, "--out-dir is for --batch"},
      {{"--batch", (temporary.Path() / "none").string(), "--out-dir", "x"}, 2, "cannot read the list"},
      {{"--batch", list.string(), "--out-dir", (plain / "sub").string()}, 1, "cannot make the folder"},
  };
  for (const Case& c : cases) {
    const fixture::ToolRun run = RunBatch(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Says << ": " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
  }
  EXPECT_EQ(FilesUnder(temporary.Path()), (std::vector<std::string>{"list", "plain"}));
}

// A batch stopped by a signal gives up the files under way: what is left is
// whole, the report counts it, and the status names the signal.
TEST(BatchRender, StoppedBySignalLeavesNoPartialFile) {
  const fixture::TemporaryFolder temporary;
  ASSERT_FALSE(temporary.Path().empty());
  const fs::path in = temporary.Path() / "in";
  WriteFile(in / "0.dxf", kDrawing);
  // Long enough that the signal comes while most are still to be drawn.
  constexpr int kCopies = 3000;
  std::string list;
  for (int k = 0; k < kCopies; ++k) {
    const fs::path copy = in / (std::to_string(k) + ".dxf");
    if (k > 0) fs::create_hard_link(in / "0.dxf", copy);
    list += copy.string() + "\n";
  }
  const fs::path listFile = temporary.Path() / "list";
  WriteFile(listFile, list);

  struct Case {
    int Signal;
    int Status;
    const char* Says;
  };
  for (const Case& c : {Case{SIGINT, 130, "stopped by SIGINT"}, Case{SIGTERM, 143, "stopped by SIGTERM"}}) {
    const fs::path out = temporary.Path() / ("out-" + std::to_string(c.Signal));
    const fs::path report = temporary.Path() / "report";
    // The child of a process with threads calls only what is safe there.
    const int reportFile = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(reportFile, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::dup2(reportFile, STDERR_FILENO) < 0) ::_exit(99);
      ::execl(PELLORIN_RENDER, PELLORIN_RENDER, "--batch", listFile.c_str(), "--out-dir", out.c_str(), "--size",
              "400x300", static_cast<char*>(nullptr));
      ::_exit(98);
    }
    // Signalled once the first drawings are out.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (std::chrono::steady_clock::now() < giveUp &&
           std::distance(fs::directory_iterator(out, error), fs::directory_iterator()) < 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(child, c.Signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(reportFile);
    ASSERT_TRUE(WIFEXITED(status)) << c.Says;
    EXPECT_EQ(WEXITSTATUS(status), c.Status) << c.Says;

    const std::vector<std::string> outputs = FilesUnder(out);
    EXPECT_FALSE(HasPartialFile(out)) << c.Says;
    EXPECT_LT(outputs.size(), size_t(kCopies)) << c.Says << ": the batch ended before the signal";
    for (const std::string& output : outputs) EXPECT_TRUE(WholePng(out / output)) << output;
    std::ifstream reportText(report);
    const std::string said(std::istreambuf_iterator<char>(reportText), {});
    EXPECT_NE(said.find(c.Says), std::string::npos) << said;
    EXPECT_NE(said.find("written " + std::to_string(outputs.size()) + ", "), std::string::npos) << said;
  }
}
