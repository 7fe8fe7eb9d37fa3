// Drawings written to files: pellorin-render's output types, its thumbnails
// and command lines (and pellorin-info's and the viewer's), and the painter
// surface they paint vector files with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "raster/painter_surface.h"
#include "raster/raster_surface.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

using fixture::RunTool;
using fixture::Streams;
using fixture::ToolRun;

// A thumbnail's time limit for the tests that are about something else: a
// build under the sanitizers, on a machine busy with the other tests, may
// take longer than the 900 ms a file manager is given.
constexpr const char* kPatient = "60000";

ToolRun Render(const std::vector<std::string>& arguments, const std::string& environment = "") {
  return RunTool(PELLORIN_RENDER, arguments, environment);
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// The paths under `folder`, relative to it, in order.
std::vector<std::string> AllFileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160;
  return dark;
}

// The font bundled with the tests, added by their main.
const QString kTestFont = QStringLiteral("Pellorin Test Sans");

const std::string kSample = (fixture::SamplesFolder() / "mechanical_part_r2000.dxf").string();

}  // namespace

TEST(PellorinRender, WritesTheTypeItsExtensionNames) {
  const fixture::TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  struct Case {
    const char* Name;
    std::function<bool(const std::string&)> Recognised;
  };
  const auto startsWith = [](const char* magic) {
    return [magic](const std::string& bytes) { return bytes.starts_with(magic); };
  };
  const Case cases[] = {
      {"drawing.png", startsWith("\x89PNG\r\n\x1a\n")},
      {"drawing.JPG", startsWith("\xFF\xD8\xFF")},
      {"drawing.jpeg", startsWith("\xFF\xD8\xFF")},
      {"drawing.pdf", startsWith("%PDF-")},
      {"drawing.svg",
       [](const std::string& text) {
         return text.find("<svg") != std::string::npos &&
                (text.find("<path") != std::string::npos || text.find("<polyline") != std::string::npos);
       }},
  };
  for (const Case& c : cases) {
    const fs::path out = folder.Path() / c.Name;
    const ToolRun run = Render({kSample, "-o", out.string(), "--size", "320x200"});
    EXPECT_EQ(run.Status, 0) << c.Name << ": " << run.Output;
    EXPECT_TRUE(c.Recognised(Contents(out))) << c.Name;
  }
  const QImage png(QString::fromStdString((folder.Path() / "drawing.png").string()));
  EXPECT_EQ(png.size(), QSize(320, 200));
  EXPECT_GT(DarkPixels(png), 200) << "the drawing is on it";
  EXPECT_EQ(FileNames(folder.Path()).size(), std::size(cases)) << "no partial file is left beside them";
}

TEST(PellorinRender, RefusesAnUnknownOutputType) {
  const fixture::TemporaryFolder folder;
  const fs::path out = folder.Path() / "drawing.xyz";
  const ToolRun run = Render({kSample, "-o", out.string()});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Output.find("unknown output type .xyz: use .png, .jpg, .svg or .pdf"), std::string::npos) << run.Output;
  EXPECT_TRUE(FileNames(folder.Path()).empty());
}

// An image larger than the memory the tool may take is refused with a
// message, where it was drawn into unmade: neither a crash nor a file.
TEST(PellorinRender, AnImageThatCannotBeMadeIsNotEnoughMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address-space limit can be set under a sanitizer's shadow memory";
#endif
  const fixture::TemporaryFolder folder;
  const fs::path out = folder.Path() / "huge.png";
  constexpr long kOneGigabyte = 1 << 20;  // in kilobytes: less than the image's 1 GiB of pixels
  const ToolRun run = RunTool(PELLORIN_RENDER, {kSample, "-o", out.string(), "--size", "16384x16384"},
                              "ulimit -v " + std::to_string(kOneGigabyte) + ";");
  EXPECT_EQ(run.Status, 1) << run.Output;
  EXPECT_NE(run.Output.find(std::string("pellorin-render: not enough memory to export ") + kSample +
                            " for a 16384 \u00D7 16384 image"),
            std::string::npos)
      << run.Output;
  EXPECT_TRUE(FileNames(folder.Path()).empty()) << "neither the image nor a part of it";
}

TEST(PellorinRender, DrawsTheLayersGivenAndRefusesOnesTheDrawingHasNot) {
  const fixture::TemporaryFolder folder;
  const fs::path file = folder.Path() / "three.dxf";
  // Three frames, one a layer, in three colours: red A, green B, blue C. A
  // is off in the file and lies far to the right: named, it is shown and fitted.
  const auto frame = [](const char* layer, const char* color, const char* at) {
    return fixture::Pairs{{0, "LINE"}, {8, layer}, {62, color}, {10, at}, {20, at}, {11, "100"}, {21, at}};
  };
  std::ofstream(file) << fixture::Dxf(fixture::Concat(
      {{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {62, "-1"},
        {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
       {{0, "LINE"}, {8, "A"}, {62, "1"}, {10, "1000"}, {20, "0"}, {11, "1100"}, {21, "0"}},
       frame("b", "3", "40"), frame("C", "5", "80"), {{0, "ENDSEC"}, {0, "EOF"}}}));
  const fs::path out = folder.Path() / "two.png";
  const ToolRun run = Render({file.string(), "-o", out.string(), "--size", "200x200", "--layer", "a", "--layer", "B"});
  ASSERT_EQ(run.Status, 0) << run.Output;
  const QImage image(QString::fromStdString(out.string()));
  bool red = false, green = false, blue = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      red |= p == qRgb(255, 0, 0);
      green |= p == qRgb(0, 255, 0);
      blue |= p == qRgb(0, 0, 255);
    }
  EXPECT_TRUE(red && green) << "both layers given, in any case, and fitted";
  EXPECT_FALSE(blue);

  const fs::path refused = folder.Path() / "refused.png";
  const ToolRun unknown = Render({file.string(), "-o", refused.string(), "--layer", "A", "--layer", "NOPE"});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Output.find("the drawing has no layer NOPE; its layers: A, 0, B, C"), std::string::npos)
      << unknown.Output;
  EXPECT_FALSE(fs::exists(refused));
}

// The colours of an image that are pure red, green and blue.
struct Primaries {
  bool Red = false, Green = false, Blue = false;
};
Primaries PrimariesOf(const fs::path& file) {
  const QImage image(QString::fromStdString(file.string()));
  Primaries found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      found.Red |= p == qRgb(255, 0, 0);
      found.Green |= p == qRgb(0, 255, 0);
      found.Blue |= p == qRgb(0, 0, 255);
    }
  return found;
}

TEST(PellorinRender, DrawsOneBlockAloneWithItsBasePoint) {
  const fixture::TemporaryFolder folder;
  const fs::path file = folder.Path() / "library.dxf";
  // A library of a green and a blue block, and nothing in the model space.
  std::ofstream(file) << fixture::Dxf(
      {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "Green"}, {10, "5"}, {20, "5"},
       {0, "LINE"}, {62, "3"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"}, {0, "ENDBLK"},
       {0, "BLOCK"}, {2, "BLUE"}, {0, "LINE"}, {62, "5"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {0, "ENDBLK"},
       {0, "ENDSEC"}, {0, "EOF"}});
  const fs::path out = folder.Path() / "green.png";
  const ToolRun run = Render({file.string(), "-o", out.string(), "--size", "100x100", "--block", "green"});
  ASSERT_EQ(run.Status, 0) << run.Output;
  const Primaries drawn = PrimariesOf(out);
  EXPECT_TRUE(drawn.Green) << "the block named, in any case";
  EXPECT_TRUE(drawn.Red) << "the cross at its base point";
  EXPECT_FALSE(drawn.Blue);

  const fs::path refused = folder.Path() / "refused.png";
  const ToolRun unknown = Render({file.string(), "-o", refused.string(), "--block", "RED"});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Output.find("the drawing has no block RED; its blocks: GREEN, BLUE"), std::string::npos)
      << unknown.Output;
  EXPECT_FALSE(fs::exists(refused));
  const ToolRun batch = Render({"--batch", file.string(), "--out-dir", folder.Path().string(), "--block", "GREEN"});
  EXPECT_EQ(batch.Status, 2) << batch.Output;
}

TEST(PellorinRender, DrawsAnExternalReferenceFromTheFileBeside) {
  const fixture::TemporaryFolder folder;
  std::ofstream(folder.Path() / "plan.dxf") << fixture::EntitiesFile(
      {{0, "LINE"}, {62, "5"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"}});
  const fs::path site = folder.Path() / "site.dxf";
  std::ofstream(site) << fixture::Dxf(
      {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "PLAN"}, {70, "4"}, {1, "C:\\work\\plan.dwg"},
       {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "PLAN"}, {10, "0"},
       {20, "0"}, {0, "LINE"}, {62, "3"}, {10, "0"}, {20, "0"}, {11, "-10"}, {21, "0"}, {0, "ENDSEC"}, {0, "EOF"}});
  const fs::path out = folder.Path() / "site.png";
  ToolRun run = Render({site.string(), "-o", out.string(), "--size", "100x100"});
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_TRUE(PrimariesOf(out).Blue) << "the referenced drawing's line";
  EXPECT_TRUE(PrimariesOf(out).Green);
  fs::remove(folder.Path() / "plan.dxf");
  run = Render({site.string(), "-o", out.string(), "--size", "100x100"});
  ASSERT_EQ(run.Status, 0) << run.Output;
  EXPECT_NE(run.Output.find("external reference PLAN (C:\\work\\plan.dwg) not found"), std::string::npos)
      << run.Output;
  EXPECT_FALSE(PrimariesOf(out).Blue);
  EXPECT_TRUE(PrimariesOf(out).Green);
}

TEST(CommandLines, HelpAndMistakesAreAnswered) {
  struct Case {
    const char* Tool;
    std::vector<std::string> Arguments;
    int Status;
    const char* Says;
  };
  const Case cases[] = {
      {PELLORIN_RENDER, {"--help"}, 0, "usage: pellorin-render"},
      {PELLORIN_INFO, {"--help"}, 0, "usage: pellorin-info"},
      {PELLORIN_RENDER, {"--version"}, 0, "pellorin-render " PELLORIN_VERSION "\n"},
      {PELLORIN_INFO, {"--version"}, 0, "pellorin-info " PELLORIN_VERSION "\n"},
      {PELLORIN_RENDER,
       {kSample, "-o", "x.png", "--size", "0x0"},
       2,
       "--size 0x0: width and height must be between 1 and 16384"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--size", "800x600x"}, 2, "--size 800x600x: give it as WIDTHxHEIGHT"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--bogus"}, 2, "unknown option --bogus"},
      {PELLORIN_INFO, {kSample, "--bogus"}, 2, "unknown option --bogus"},
      {PELLORIN_RENDER, {"--thumbnail", "0", kSample, "-o", "x.png"}, 2, "--thumbnail 0: size must be between 1"},
      {PELLORIN_RENDER, {kSample, "-o", "x.pdf", "--page", "B9"}, 2, "--page B9: use A0, A1"},
      {PELLORIN_RENDER, {kSample, "-o"}, 2, "-o needs a value"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--view", "0,0,10"}, 2, "--view 0,0,10: give it as XMIN,YMIN,XMAX,YMAX"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--view", "0,0,1,inf"}, 2, "four finite numbers"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--view", "0,0,1,1,"}, 2, "four numbers and no more"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--view", "5,0,1,1"}, 2, "XMIN must be less than XMAX"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--view", "0,1,1,1"}, 2, "YMIN must be less than YMAX"},
      {PELLORIN_RENDER, {kSample, "-o", "x.png", "--view", "0,0,1e36,1"}, 2, "too large or too small"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool(c.Tool, c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Says;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
  }
}

// --help and --version are answered on standard output with or without a
// display; without one, the window says so where Qt would abort, and a
// platform that needs no display still takes it on to its command line.
TEST(Viewer, AnswersAndSaysWhenThereIsNoDisplay) {
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
  struct Case {
    std::string Environment;
    std::vector<std::string> Arguments;
    int Status;
    const char* Says;
  };
  const Case cases[] = {
      {noDisplay, {"--help"}, 0, "usage: pellorin [FILE.dxf]\n\nShows a 2D DXF drawing"},
      {noDisplay, {"-h"}, 0, "  --version    print the version and exit\n"},
      {noDisplay, {"--version"}, 0, "pellorin " PELLORIN_VERSION "\n"},
      {"QT_QPA_PLATFORM=offscreen", {kSample, "--version"}, 0, "pellorin " PELLORIN_VERSION "\n"},
      {noDisplay, {}, 1, "no display: run it from a desktop session, or under xvfb-run\n"},
      {noDisplay + " QT_QPA_PLATFORM=xcb", {kSample}, 1, "no display: run it"},
      {noDisplay + " QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=", {kSample}, 1, "no display: run it"},
      {noDisplay + " QT_QPA_PLATFORM=offscreen", {"a.dxf", "b.dxf"}, 2, "pellorin opens one drawing; 2 are given"},
      {noDisplay + " QT_QPA_PLATFORM=minimal", {"--bogus"}, 2, "pellorin: unknown option --bogus"},
      {noDisplay, {"-platform", "offscreen", "a.dxf", "b.dxf"}, 2, "pellorin opens one drawing; 2 are given"},
  };
  for (const Case& c : cases) {
    // An answer is read from standard output alone.
    const ToolRun run =
        RunTool(PELLORIN_VIEWER_EXE, c.Arguments, c.Environment, c.Status == 0 ? Streams::OutputOnly : Streams::Both);
    EXPECT_EQ(run.Status, c.Status) << c.Environment << ": " << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << c.Environment << ": " << run.Output;
  }
}

// A file that cannot be written is refused with the system's reason, and
// leaves nothing: neither the file nor a part of it.
TEST(PellorinRender, SaysWhyItCannotWriteAndLeavesNothing) {
  const fixture::TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  fs::create_directory(folder.Path() / "taken.png");
  std::ofstream(folder.Path() / "plain") << "a file, not a folder";
  struct Case {
    std::string Output;  // in the folder
    const char* Reason;
  };
  std::vector<Case> cases = {
      {"taken.png", "Is a directory"},
      {"missing/drawing.png", "No such file or directory"},
      {"plain/drawing.svg", "Not a directory"},
      {std::string(252, 'n') + ".pdf", "File name too long"},
  };
  // Root writes in any folder.
  if (::geteuid() != 0) {
    fs::create_directory(folder.Path() / "locked");
    ::chmod((folder.Path() / "locked").c_str(), 0555);
    cases.push_back({"locked/drawing.jpg", "Permission denied"});
  }
  const std::vector<std::string> before = AllFileNames(folder.Path());
  for (const Case& c : cases)
    for (const bool thumbnail : {false, true}) {
      const std::string out = (folder.Path() / c.Output).string();
      const ToolRun run =
          thumbnail ? Render({"--thumbnail", "64", kSample, "-o", out, "--time-limit", kPatient}) : Render({kSample, "-o", out, "--size", "64x48"});
      EXPECT_EQ(run.Status, 1) << run.Output;
      EXPECT_NE(run.Output.find("pellorin-render: cannot write " + out + ": " + c.Reason), std::string::npos)
          << run.Output;
    }
  EXPECT_EQ(AllFileNames(folder.Path()), before);
}

// The system takes a file's name as bytes; Qt turns those that are not UTF-8
// into U+FFFD, under the C locale and C.UTF-8 alike. Each file is written
// under the exact bytes given, in a folder of such a name too.
TEST(PellorinRender, WritesNamesThatAreNotUtf8ByteForByte) {
  const fixture::TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string latin = "\xE9";  // é in Latin-1, no UTF-8 character
  struct Case {
    std::string Name;
    const char* Magic;
    bool Thumbnail;
  };
  const Case cases[] = {
      {"caf" + latin + ".png", "\x89PNG", false},
      {"caf" + latin + ".jpg", "\xFF\xD8\xFF", false},
      {"caf" + latin + ".svg", "<?xml", false},
      {"caf" + latin + ".pdf", "%PDF-", false},
      {"thumb" + latin, "\x89PNG", true},
  };
  for (const char* locale : {"C.UTF-8", "C"}) {
    const fs::path into = folder.Path() / (locale + latin);
    ASSERT_TRUE(fs::create_directory(into));
    std::vector<std::string> expected;
    for (const Case& c : cases) {
      const std::string out = (into / c.Name).string();
      const ToolRun run = c.Thumbnail ? Render({"--thumbnail", "64", kSample, "-o", out, "--time-limit", kPatient},
                                                               std::string("LC_ALL=") + locale)
                                      : Render({kSample, "-o", out, "--size", "64x48"}, std::string("LC_ALL=") + locale);
      EXPECT_EQ(run.Status, 0) << locale << " " << c.Name << ": " << run.Output;
      EXPECT_TRUE(Contents(into / c.Name).starts_with(c.Magic)) << locale << " " << c.Name;
      expected.push_back(c.Name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AllFileNames(into), expected) << locale << ": the names as given, and no partial file";
  }
}

TEST(PellorinRender, ViewShowsTheRectangleWholeAndCentred) {
  const fixture::TemporaryFolder folder;
  const fs::path drawing = folder.Path() / "filled.dxf";
  // The rectangle filled, and a square beside it that the view leaves out.
  std::ofstream(drawing) << fixture::EntitiesFile({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"},
                                                   {12, "0"}, {22, "50"}, {13, "100"}, {23, "50"},
                                                   {0, "SOLID"}, {10, "300"}, {20, "0"}, {11, "400"}, {21, "0"},
                                                   {12, "300"}, {22, "100"}, {13, "400"}, {23, "100"}});
  const fs::path out = folder.Path() / "view.png";
  const ToolRun run = Render({drawing.string(), "-o", out.string(), "--size", "200x200", "--view", "0,0,100,50"});
  ASSERT_EQ(run.Status, 0) << run.Output;
  const QImage image(QString::fromStdString(out.string()));
  ASSERT_EQ(image.size(), QSize(200, 200));
  // Edge to edge across, rows 50 to 149 down: the rectangle is twice as wide as tall.
  int lightInside = 0, darkOutside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool dark = qGray(image.pixel(x, y)) < 160;
      lightInside += !dark && y >= 51 && y <= 148;
      darkOutside += dark && (y <= 48 || y >= 151);
    }
  EXPECT_EQ(lightInside, 0);
  EXPECT_EQ(darkOutside, 0);
}

TEST(Thumbnail, IsSizeOnItsLongerSideInTheDrawingsProportions) {
  const fixture::TemporaryFolder folder;
  const fs::path tall = folder.Path() / "tall.dxf";
  std::ofstream(tall) << fixture::EntitiesFile({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "100"}});
  struct Case {
    std::string Drawing;
    bool Wide;
  };
  for (const Case& c :
       {Case{(fixture::SamplesFolder() / "floor_plan_r12.dxf").string(), true}, Case{tall.string(), false}}) {
    // File managers name the picture as they please: it is PNG whatever the name.
    const fs::path out = folder.Path() / "thumbnail";
    const ToolRun run = Render({"--thumbnail", "128", c.Drawing, "-o", out.string(), "--time-limit", kPatient});
    ASSERT_EQ(run.Status, 0) << run.Output;
    const QImage thumbnail(QString::fromStdString(out.string()), "PNG");
    ASSERT_FALSE(thumbnail.isNull()) << c.Drawing;
    const int longer = c.Wide ? thumbnail.width() : thumbnail.height();
    const int shorter = c.Wide ? thumbnail.height() : thumbnail.width();
    EXPECT_EQ(longer, 128) << c.Drawing;
    EXPECT_LT(shorter, c.Wide ? 128 : 32) << c.Drawing;
    EXPECT_GT(DarkPixels(thumbnail), 50) << c.Drawing;
  }
}

TEST(Thumbnail, WritesNothingWhenItCannot) {
  const fixture::TemporaryFolder folder;
  const fs::path empty = folder.Path() / "empty.dxf";
  std::ofstream(empty) << fixture::EntitiesFile({});
  const fs::path out = folder.Path() / "thumbnail.png";

  const ToolRun late = Render({"--thumbnail", "128", kSample, "-o", out.string(), "--time-limit", "1"});
  EXPECT_EQ(late.Status, 3) << late.Output;
  const ToolRun blank = Render({"--thumbnail", "128", empty.string(), "-o", out.string(), "--time-limit", kPatient});
  EXPECT_EQ(blank.Status, 1) << blank.Output;
  EXPECT_NE(blank.Output.find("has nothing to draw"), std::string::npos) << blank.Output;
  EXPECT_EQ(FileNames(folder.Path()), std::vector<std::string>{"empty.dxf"}) << "neither a picture nor a part of one";
}

namespace {

// The same drawing on new surfaces of both kinds over images of one size,
// their user units the images' pixels.
struct TwoSurfaces {
  static constexpr int kWidth = 64, kHeight = 48;
  QImage Painted, Raster;

  explicit TwoSurfaces(const std::function<void(DXF::DrawingSurface&)>& draw) {
    Painted = QImage(kWidth, kHeight, QImage::Format_RGB32);
    Painted.fill(Qt::white);
    {
      QPainter painter(&Painted);
      DXF::PainterSurface painted(painter, kWidth, kHeight);
      painted.SetFontFamily(kTestFont);
      UsePixels(painted);
      draw(painted);
    }
    DXF::RasterSurface raster(kWidth, kHeight);
    raster.SetFontFamily(kTestFont);
    UsePixels(raster);
    draw(raster);
    Raster = raster.Image().copy();
  }

  static void UsePixels(DXF::DrawingSurface& surface) {
    surface.SetScaleLeft(0);
    surface.SetScaleTop(0);
    surface.SetScaleWidth(float(kWidth));
    surface.SetScaleHeight(float(kHeight));
  }
};

// The share of the dark pixels of `image` with no dark pixel of `other` within `reach` pixels.
double StrayShare(const QImage& image, const QImage& other, int reach) {
  int dark = 0, stray = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) >= 160) continue;
      ++dark;
      bool near = false;
      for (int v = std::max(0, y - reach); v <= std::min(other.height() - 1, y + reach) && !near; ++v)
        for (int u = std::max(0, x - reach); u <= std::min(other.width() - 1, x + reach) && !near; ++u)
          near = qGray(other.pixel(u, v)) < 160;
      stray += !near;
    }
  return dark ? double(stray) / dark : 1.0;
}

}  // namespace

// Pixel for pixel the two differ (anti-aliasing, the painter's own curves),
// but what one draws lies where the other draws it.
TEST(PainterSurface, DrawsWhereTheRasterSurfaceDraws) {
  struct Case {
    const char* Name;
    std::function<void(DXF::DrawingSurface&)> Draw;
  };
  const Case cases[] = {
      {"line", [](DXF::DrawingSurface& s) { s.Line(4, 6, 58, 40, {}); }},
      {"wide dashed box",
       [](DXF::DrawingSurface& s) {
         s.SetDrawWidth(3);
         s.SetDrawStyle(DXF::DrawStyle::Dash);
         s.Box(8, 8, 50, 36, {0, 0, 160});
       }},
      {"circle and arc",
       [](DXF::DrawingSurface& s) {
         s.Circle(20, 24, 12, {});
         s.Arc(44, 24, 14, {}, 0.5f, 3.5f);
       }},
      {"points",
       [](DXF::DrawingSurface& s) {
         s.SetDrawWidth(4);
         for (float x = 6; x < 60; x += 9) s.PSet(x, 30, {});
       }},
      {"inverted line, drawn as copied",
       [](DXF::DrawingSurface& s) {
         s.SetDrawMode(DXF::DrawMode::Invert);
         s.Line(2, 44, 60, 2, {});
       }},
      {"line clipped from far off", [](DXF::DrawingSurface& s) { s.Line(-1e30f, 20, 1e30f, 20, {}); }},
      {"square with a square hole",
       [](DXF::DrawingSurface& s) {
         const DXF::SurfacePoint ring[] = {{8, 8}, {56, 8}, {56, 40}, {8, 40}, {8, 8},
                                           {20, 16}, {44, 16}, {44, 32}, {20, 32}, {20, 16}};
         s.Polygon(ring, {});
       }},
  };
  for (const Case& c : cases) {
    const TwoSurfaces drawn(c.Draw);
    EXPECT_GT(DarkPixels(drawn.Painted), 20) << c.Name;
    EXPECT_LT(StrayShare(drawn.Painted, drawn.Raster, 1), 0.02) << c.Name;
    EXPECT_LT(StrayShare(drawn.Raster, drawn.Painted, 1), 0.02) << c.Name;
  }
}

TEST(PainterSurface, PrintsInTheRasterSurfacesFontAndPlace) {
  const TwoSurfaces drawn([](DXF::DrawingSurface& s) {
    DXF::LogFont font;
    font.lfHeight = -16;
    font.lfEscapement = 300;
    std::strcpy(font.lfFaceName, "Arial Black");
    s.SelectObject(s.CreateFontIndirect(font));
    s.SetCurrentX(6);
    s.SetCurrentY(26);
    s.Print("HIH");
  });
  EXPECT_GT(DarkPixels(drawn.Painted), 60);
  EXPECT_LT(StrayShare(drawn.Painted, drawn.Raster, 1), 0.05);
  EXPECT_LT(StrayShare(drawn.Raster, drawn.Painted, 1), 0.05);
}

namespace {

// A drawing of one sheet, "Detail" on A3 paper (420 x 297 mm), whose viewport
// shows a model circle; its model layout is not a sheet.
std::string DetailSheetFile() {
  using fixture::Pairs;
  return fixture::Dxf(fixture::Concat({
      {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"},
       {2, "*Model_Space"}, {0, "BLOCK_RECORD"}, {5, "30"}, {2, "*Paper_Space0"}, {0, "ENDTAB"}, {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "*Paper_Space0"}, {0, "VIEWPORT"}, {10, "200"}, {20, "150"},
       {40, "100"}, {41, "100"}, {69, "2"}, {45, "100"}, {0, "ENDBLK"}, {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "30"}, {0, "ENDSEC"}},
      {{0, "SECTION"}, {2, "OBJECTS"}, {0, "LAYOUT"}, {100, "AcDbLayout"}, {1, "Model"}, {330, "1F"}, {0, "LAYOUT"},
       {100, "AcDbPlotSettings"}, {44, "420"}, {45, "297"}, {100, "AcDbLayout"}, {1, "Detail"}, {330, "30"},
       {0, "ENDSEC"}, {0, "EOF"}}}));
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(PellorinRender, DrawsALayoutByNameAndRefusesAnUnknownOneListingThem) {
  fixture::TemporaryFolder folder;
  const fs::path file = folder.Path() / "sheet.dxf";
  std::ofstream(file) << DetailSheetFile();
  const ToolRun unknown = Render({file.string(), "-o", (folder.Path() / "x.png").string(), "--layout", "Plan"});
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Output.find("no layout Plan; its layouts: Detail"), std::string::npos) << unknown.Output;
  EXPECT_FALSE(fs::exists(folder.Path() / "x.png"));

  const fs::path png = folder.Path() / "detail.png";
  const ToolRun drawn = Render({file.string(), "-o", png.string(), "--layout", "detail", "--size", "420x297"});
  ASSERT_EQ(drawn.Status, 0) << drawn.Output;
  const QImage image(QString::fromStdString(png.string()));
  ASSERT_FALSE(image.isNull());
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(dark, 200) << "the frame and the circle within it";

  // A PDF file of the sheet takes its paper: A3 across, in points.
  const fs::path pdf = folder.Path() / "detail.pdf";
  ASSERT_EQ(Render({file.string(), "-o", pdf.string(), "--layout", "Detail"}).Status, 0);
  EXPECT_NE(FileText(pdf).find("/MediaBox [0 0 1191.000000 842.000000]"), std::string::npos) << "A3 in whole points";
}
