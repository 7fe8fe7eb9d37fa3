// Raster images and wipeouts: the IMAGEDEF objects and where their files are
// found, the load report of those that are not, what the renderer asks of a
// surface, and the pixels the Qt surfaces show.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxf/image_objects.h"
#include "dxf_fixture.h"
#include "raster/painter_surface.h"
#include "raster/raster_surface.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A picture of four quadrants: red top-left, green top-right, blue
// bottom-left, yellow bottom-right.
const std::array<QColor, 4> kQuadrants = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                          QColor(255, 255, 0)};

void WriteQuadrants(const fs::path& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, kQuadrants[size_t((y >= height / 2) * 2 + (x >= width / 2))]);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

struct Placement {
  double X, Y, AlongX, AlongY, UpX, UpY, Width, Height;
};

Pairs ImageEntity(const std::string& handle, const Placement& p) {
  return {{0, "IMAGE"},  {8, "0"},  {10, std::to_string(p.X)},     {20, std::to_string(p.Y)},
          {11, std::to_string(p.AlongX)}, {21, std::to_string(p.AlongY)}, {12, std::to_string(p.UpX)},
          {22, std::to_string(p.UpY)},    {13, std::to_string(p.Width)},  {23, std::to_string(p.Height)},
          {340, handle}, {70, "7"}};
}

Pairs ImageDefinition(const std::string& handle, const std::string& path) {
  return {{0, "IMAGEDEF"}, {5, handle}, {330, "1F"}, {100, "AcDbRasterImageDef"}, {1, path}, {10, "2"}, {20, "2"}};
}

Pairs Line(double x1, double y1, double x2, double y2) {
  return {{0, "LINE"},  {8, "0"}, {10, std::to_string(x1)}, {20, std::to_string(y1)},
          {11, std::to_string(x2)}, {21, std::to_string(y2)}};
}

// A file of `entities` with `objects` in its OBJECTS section, after a
// dictionary whose groups an IMAGEDEF also has.
Pairs DrawingPairs(const Pairs& entities, const Pairs& objects) {
  return Concat({{{0, "SECTION"}, {2, "ENTITIES"}},
                 entities,
                 {{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}},
                 {{0, "DICTIONARY"}, {5, "C"}, {1, "not-an-image.png"}, {3, "ACAD_IMAGE_DICT"}, {350, "2A"}},
                 objects,
                 {{0, "ENDSEC"}, {0, "EOF"}}});
}

std::string DrawingFile(const Pairs& entities, const Pairs& objects) { return Dxf(DrawingPairs(entities, objects)); }

// The line of the first pair with this code and value, as the report counts.
int64_t LineOf(const Pairs& pairs, int code, const std::string& value) {
  const auto found = std::find(pairs.begin(), pairs.end(), std::pair{code, value});
  return 2 * (found - pairs.begin()) + 1;
}

// The folder a drawing is loaded from: plan.dxf beside b.png, pics/a.png,
// an empty folder and a FIFO.
struct DrawingFolder {
  DrawingFolder() {
    fs::create_directories(Path() / "pics" / "empty");
    WriteQuadrants(Path() / "pics" / "a.png", 4, 2);
    WriteQuadrants(Path() / "b.png", 4, 2);
    made_fifo = ::mkfifo((Path() / "fifo").c_str(), 0600) == 0;
  }
  const fs::path& Path() const { return folder.Path(); }
  fs::path Drawing() const { return Path() / "plan.dxf"; }

  // Loads `text` written as plan.dxf.
  PreparedDrawing& Load(const std::string& text) {
    WriteBytes(Drawing(), text);
    DxfReader reader;
    DxfDrawing read;
    EXPECT_TRUE(LoadDrawing(reader, Drawing().string(), read).Loaded());
    drawing.emplace(std::move(read), std::move(reader.LayerTable));
    return *drawing;
  }

  fixture::TemporaryFolder folder;
  bool made_fifo = false;
  std::optional<PreparedDrawing> drawing;
};

std::vector<std::string> Messages(const DxfDrawing& drawing) {
  std::vector<std::string> messages;
  for (const LoadProblem& problem : drawing.Problems) messages.push_back(problem.Message);
  return messages;
}

}  // namespace

TEST(ImageObjects, EveryImagedefIsReadWithItsHandleAndPathAndNoFileIsLookedUpInText) {
  const Pairs objects = Concat({ImageDefinition("2A", "pics\\a.png"),
                                {{0, "IMAGEDEF"}, {5, "2B"}, {10, "4"}},
                                {{0, "XRECORD"}, {5, "2C"}, {1, "other.png"}},
                                ImageDefinition("1e5", "/abs/b.png")});
  const auto loaded = fixture::LoadText(DrawingFile({}, objects));
  ASSERT_TRUE(loaded.Result.Loaded());
  const std::vector<DxfImageFile>& images = loaded.Drawing.ImageFiles;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Path, "pics\\a.png");
  EXPECT_EQ(images[1].Path, "/abs/b.png");
  EXPECT_TRUE(images[0].Found.empty() && images[1].Found.empty());
  // Handles are compared as the entity reader reads group 340, also one that spells a number.
  const DxfEntity image = fixture::LoadText(fixture::EntitiesFile(ImageEntity("1E5", {}))).Entities().at(0);
  EXPECT_EQ(FindImageFile(images, image.Values[ImagePositions::Definition].Value), &images[1]);
  const DxfEntity other = fixture::LoadText(fixture::EntitiesFile(ImageEntity("2b", {}))).Entities().at(0);
  EXPECT_EQ(FindImageFile(images, other.Values[ImagePositions::Definition].Value), nullptr);
  const int64_t nameless = LineOf(DrawingPairs({}, objects), 5, "2B") - 2;  // of its IMAGEDEF keyword
  EXPECT_EQ(Messages(loaded.Drawing),
            std::vector<std::string>{"IMAGEDEF at line " + std::to_string(nameless) +
                                     " dropped: it names no file (group 1)"});
}

TEST(ImageFiles, AreFoundAsGivenThenBesideTheDrawingAndOtherwiseReported) {
  DrawingFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  ASSERT_TRUE(folder.made_fifo);
  const std::string notRegular = " (what is there is not a regular file)";
  struct Case {
    const char* label;
    std::string path;   // as the IMAGEDEF gives it
    std::string found;  // in the drawing's folder; empty for none
    std::string report;
  };
  const std::vector<Case> cases = {
      {"an absolute path", (folder.Path() / "pics" / "a.png").string(), "pics/a.png", ""},
      {"a path from the drawing's folder", "pics/a.png", "pics/a.png", ""},
      {"a Windows path from the drawing's folder", "pics\\a.png", "pics/a.png", ""},
      {"a Windows path elsewhere, beside the drawing by its name", "D:\\plans\\b.png", "b.png", ""},
      {"an absolute path elsewhere, beside the drawing by its name", "/nowhere/at/all/b.png", "b.png", ""},
      {"a file that is nowhere", "gone.png", "", "image file not found: gone.png"},
      {"a folder", "pics/empty", "", "image file not found: pics/empty" + notRegular},
      {"a FIFO", "fifo", "", "image file not found: fifo" + notRegular},
      {"a device", "/dev/zero", "", "image file not found: /dev/zero" + notRegular},
  };
  for (const Case& c : cases) {
    const Pairs objects = ImageDefinition("2A", c.path);
    const DxfDrawing& drawing = folder.Load(DrawingFile(Line(0, 0, 1, 1), objects)).Model();
    ASSERT_EQ(drawing.ImageFiles.size(), 1u) << c.label;
    const DxfImageFile& image = drawing.ImageFiles[0];
    EXPECT_EQ(image.Found, c.found.empty() ? "" : (folder.Path() / c.found).string()) << c.label;
    if (c.report.empty()) {
      EXPECT_TRUE(drawing.Problems.empty()) << c.label;
      continue;
    }
    ASSERT_EQ(drawing.Problems.size(), 1u) << c.label;
    EXPECT_EQ(drawing.Problems[0].Message, c.report) << c.label;
    EXPECT_EQ(drawing.Problems[0].Line, image.Line) << c.label;
  }
}

TEST(ImageEntity, DrawsItsFileIntoItsCornersOrElseItsFrameAndFileName) {
  DrawingFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  // Ten by five pixels turned a quarter: rows run up the drawing, columns to the left.
  const Placement turned{100, 200, 0, 2, -3, 0, 10, 5};
  const std::vector<double> corners = {85, -200, 85, -220, 100, -200};  // top-left, top-right, bottom-left
  const std::vector<double> frame = {100, -200, 100, -220, 85, -220, 85, -200};
  // Its left half, when the clipping state (280) is on.
  const Pairs leftHalf = {{71, "1"}, {91, "2"}, {14, "-0.5"}, {24, "-0.5"}, {14, "4.5"}, {24, "4.5"}};
  const std::vector<double> leftHalfOutline = {85, -200, 85, -210, 100, -210, 100, -200};
  const auto clipped = [&leftHalf](bool on) { return Concat({{{280, on ? "1" : "0"}}, leftHalf}); };
  const auto followedBy = [](std::vector<double> first, const std::vector<double>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  struct Case {
    const char* label;
    std::string handle;
    Pairs clipping;
    bool surfaceShows;
    std::optional<std::vector<double>> asked;  // what the surface is asked, when it is: corners, then clip
    std::vector<double> frame;                 // the starts of the frame's lines, when they are drawn
    std::string shownName;                     // the name inside the frame
  };
  const std::vector<Case> cases = {
      {"found and shown", "2A", {}, true, corners, {}, ""},
      {"found, but the surface cannot show it", "2A", {}, false, corners, frame, "a.png"},
      {"its file not found", "2B", {}, true, std::nullopt, frame, "gone.png"},
      {"its file not found, a control character in its name", "2D", {}, true, std::nullopt, frame, "lost.png"},
      {"no IMAGEDEF with its handle", "3C", {}, true, std::nullopt, frame, ""},
      {"clipped and shown", "2A", clipped(true), true, followedBy(corners, leftHalfOutline), {}, ""},
      {"clipped, its file not found", "2B", clipped(true), true, std::nullopt, leftHalfOutline, "gone.png"},
      {"with a boundary, but its clipping off", "2A", clipped(false), true, corners, {}, ""},
  };
  for (const Case& c : cases) {
    const PreparedDrawing& drawing =
        folder.Load(DrawingFile(Concat({ImageEntity(c.handle, turned), c.clipping}),
                                Concat({ImageDefinition("2A", "pics/a.png"), ImageDefinition("2B", "gone.png"),
                                        ImageDefinition("2D", "lo\x01st.png")})));
    RecordingSurface surface(800, 800);
    surface.ShowsImages = c.surfaceShows;
    ApplyScale(surface, {0, -400, 400, 400});
    DrawDrawing(surface, drawing, "");
    const std::vector<SurfaceCall> images = surface.CallsNamed("Image");
    ASSERT_EQ(images.size(), c.asked ? 1u : 0u) << c.label;
    if (c.asked) {
      EXPECT_EQ(images[0].Text, (folder.Path() / "pics" / "a.png").string()) << c.label;
      EXPECT_EQ(images[0].Args, *c.asked) << c.label;
    }
    std::vector<double> drawnFrame;
    for (const SurfaceCall& line : surface.CallsNamed("Line"))
      drawnFrame.insert(drawnFrame.end(), line.Args.begin(), line.Args.begin() + 2);
    EXPECT_EQ(drawnFrame, c.frame) << c.label;
    const std::vector<SurfaceCall> texts = surface.CallsNamed("Print");
    ASSERT_EQ(texts.size(), c.shownName.empty() ? 0u : 1u) << c.label;
    if (!texts.empty()) {
      EXPECT_EQ(texts[0].Text, c.shownName) << c.label;
    }
  }
}

TEST(Wipeout, CoversWhatIsDrawnBeforeItInTheBackgroundColour) {
  struct Case {
    const char* label;
    Placement at;
    Pairs boundary;
    std::vector<double> outline;  // surface coordinates
  };
  const Placement square{10, 20, 40, 0, 0, 20, 1, 1};
  const std::vector<Case> cases = {
      {"a rectangle by two corners", square, {{71, "1"}, {91, "2"}, {14, "-0.5"}, {24, "0.5"}, {14, "0.5"}, {24, "-0.5"}},
       {10, -20, 50, -20, 50, -40, 10, -40}},
      {"a polygon", square, {{71, "2"}, {91, "3"}, {14, "-0.5"}, {24, "0.5"}, {14, "0.5"}, {24, "0.5"}, {14, "0"}, {24, "-0.5"}},
       {10, -20, 50, -20, 30, -40}},
      {"no boundary: the whole image", square, {}, {10, -40, 50, -40, 50, -20, 10, -20}},
      {"a rectangle in pixels of an image of 4 x 2", {0, 0, 10, 0, 0, 10, 4, 2},
       {{71, "1"}, {14, "-0.5"}, {24, "-0.5"}, {14, "1.5"}, {24, "0.5"}},
       {0, -20, 20, -20, 20, -10, 0, -10}},
  };
  for (const Background back : {Background::White, Background::Black}) {
    for (const Case& c : cases) {
      const Placement& p = c.at;
      const Pairs wipeout = Concat({{{0, "WIPEOUT"}, {8, "0"}, {10, std::to_string(p.X)}, {20, std::to_string(p.Y)},
                                     {11, std::to_string(p.AlongX)}, {21, std::to_string(p.AlongY)},
                                     {12, std::to_string(p.UpX)}, {22, std::to_string(p.UpY)},
                                     {13, std::to_string(p.Width)}, {23, std::to_string(p.Height)}},
                                    c.boundary});
      const auto loaded = fixture::LoadText(fixture::EntitiesFile(Concat({Line(0, 0, 60, 60), wipeout, Line(0, 60, 60, 0)})));
      const PreparedDrawing drawing(loaded.Drawing, {});
      RecordingSurface surface(800, 800);
      ApplyScale(surface, {-100, -100, 200, 200});
      DrawDrawing(surface, drawing, "", {ColorScheme::Design, back});
      std::vector<std::string> order;
      for (const SurfaceCall& call : surface.Calls)
        if (call.Name == "Line" || call.Name == "Polygon") order.push_back(call.Name);
      EXPECT_EQ(order, (std::vector<std::string>{"Line", "Polygon", "Line"})) << c.label;
      const std::vector<SurfaceCall> polygons = surface.CallsNamed("Polygon");
      ASSERT_EQ(polygons.size(), 1u) << c.label;
      EXPECT_EQ(polygons[0].Args, c.outline) << c.label;
      EXPECT_EQ(polygons[0].Color, BackgroundColor(back)) << c.label;
    }
  }
}

TEST(Wipeout, TheFieldFileDrawsItsWipeoutOverItsLines) {
  const fs::path corpus = fixture::CorpusFolder();
  if (corpus.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  DxfReader reader;
  DxfDrawing read;
  ASSERT_TRUE(LoadDrawing(reader, (corpus / "wipeout_random.dxf").string(), read).Loaded());
  const PreparedDrawing drawing(std::move(read), std::move(reader.LayerTable));
  RecordingSurface surface(800, 800);
  ASSERT_TRUE(FitToExtents(surface, drawing));
  DrawDrawing(surface, drawing, "");
  ASSERT_FALSE(surface.Calls.empty());
  const auto polygon = std::find_if(surface.Calls.begin(), surface.Calls.end(),
                                    [](const SurfaceCall& call) { return call.Name == "Polygon"; });
  ASSERT_NE(polygon, surface.Calls.end());
  EXPECT_EQ(polygon->Args, (std::vector<double>{30, -30, 70, -30, 70, -70, 30, -70}));
  EXPECT_EQ(polygon->Color, (Rgb{255, 255, 255}));
  EXPECT_EQ(std::count_if(surface.Calls.begin(), polygon, [](const SurfaceCall& call) { return call.Name == "Line"; }),
            30);
}

namespace {

// A surface of 48 x 48 pixels whose drawing units are its pixels, y upwards
// from the bottom edge: the raster surface, or the painter surface on an
// image through a painter that doubles what it paints.
enum class Painted { Raster, ThroughPainter };

class PixelCanvas {
 public:
  static constexpr int kSize = 48;
  explicit PixelCanvas(Painted painted) : painted_(painted) {
    image_.fill(Qt::white);
  }
  QImage Draw(const PreparedDrawing& drawing) {
    if (painted_ == Painted::Raster) {
      ApplyScale(raster_, {0, -kSize, kSize, kSize});
      DrawDrawing(raster_, drawing, "");
      return raster_.Image().copy();
    }
    QPainter painter(&image_);
    painter.scale(2, 2);
    PainterSurface surface(painter, kSize, kSize);
    ApplyScale(surface, {0, -kSize, kSize, kSize});
    DrawDrawing(surface, drawing, "");
    painter.end();
    return image_.scaled(kSize, kSize);
  }
  std::vector<std::string> Problems() const { return raster_.ImageProblems(); }

 private:
  Painted painted_;
  RasterSurface raster_{kSize, kSize};
  QImage image_{2 * kSize, 2 * kSize, QImage::Format_RGB32};
};

bool Near(QColor shown, QColor wanted) {
  return std::abs(shown.red() - wanted.red()) < 48 && std::abs(shown.green() - wanted.green()) < 48 &&
         std::abs(shown.blue() - wanted.blue()) < 48;
}

std::string Named(QColor color) { return color.name().toStdString(); }

}  // namespace

TEST(ImagePixels, ShowTheQuadrantsOfTheFileWhereverItsCornersGo) {
  DrawingFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  WriteQuadrants(folder.Path() / "large.png", 64, 64);
  struct Case {
    const char* label;
    const char* file;
    Placement at;
    std::array<QPoint, 4> quadrants;  // where red, green, blue and yellow show, in pixels
    Pairs clipping = {};
    std::array<bool, 4> shown = {true, true, true, true};  // which quadrants the clip leaves
  };
  const std::array<QPoint, 4> upright = {QPoint(16, 16), QPoint(32, 16), QPoint(16, 32), QPoint(32, 32)};
  const std::vector<Case> cases = {
      {"upright", "pics/a.png", {8, 8, 8, 0, 0, 16, 4, 2}, upright},
      {"turned a quarter", "pics/a.png", {40, 8, 0, 8, -16, 0, 4, 2},
       {QPoint(16, 32), QPoint(16, 16), QPoint(32, 32), QPoint(32, 16)}},
      {"mirrored", "pics/a.png", {40, 8, -8, 0, 0, 16, 4, 2},
       {QPoint(32, 16), QPoint(16, 16), QPoint(32, 32), QPoint(16, 32)}},
      {"scaled down from 64 x 64", "large.png", {8, 8, 0.5, 0, 0, 0.5, 64, 64}, upright},
      {"cut to its left half", "pics/a.png", {8, 8, 8, 0, 0, 16, 4, 2}, upright,
       {{280, "1"}, {71, "1"}, {14, "-0.5"}, {24, "-0.5"}, {14, "1.5"}, {24, "1.5"}}, {true, false, true, false}},
      {"cut to a triangle that leaves out its bottom-right corner", "pics/a.png", {8, 8, 8, 0, 0, 16, 4, 2},
       upright, {{280, "1"}, {71, "2"}, {14, "-0.5"}, {24, "-0.5"}, {14, "3.5"}, {24, "-0.5"}, {14, "-0.5"}, {24, "3.5"}},
       {true, true, true, false}},
  };
  for (const Painted painted : {Painted::Raster, Painted::ThroughPainter}) {
    for (const Case& c : cases) {
      const PreparedDrawing& drawing =
          folder.Load(DrawingFile(Concat({ImageEntity("2A", c.at), c.clipping}), ImageDefinition("2A", c.file)));
      PixelCanvas canvas(painted);
      const QImage shown = canvas.Draw(drawing);
      for (size_t k = 0; k < kQuadrants.size(); ++k) {
        const QColor at = shown.pixelColor(c.quadrants[k]);
        const QColor wanted = c.shown[k] ? kQuadrants[k] : QColor(Qt::white);
        EXPECT_TRUE(Near(at, wanted)) << c.label << ": " << Named(at) << " where " << Named(wanted)
                                      << " belongs, painted " << int(painted);
      }
      EXPECT_EQ(shown.pixelColor(4, 4), QColor(Qt::white)) << c.label;
      EXPECT_TRUE(canvas.Problems().empty()) << c.label;
    }
  }
}

TEST(ImagePixels, AFileIsReadOnceAndNotAgainAtTheNextRedraw) {
  DrawingFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const PreparedDrawing& drawing = folder.Load(
      DrawingFile(ImageEntity("2A", {8, 8, 8, 0, 0, 16, 4, 2}), ImageDefinition("2A", "pics/a.png")));
  PixelCanvas canvas(Painted::Raster);
  const QImage first = canvas.Draw(drawing);
  WriteBytes(folder.Path() / "pics" / "a.png", "no longer a picture");
  EXPECT_EQ(canvas.Draw(drawing), first);
  // A new surface reads the file as it is now, and shows the frame instead.
  PixelCanvas fresh(Painted::Raster);
  const QImage framed = fresh.Draw(drawing);
  EXPECT_EQ(framed.pixelColor(16, 16), QColor(Qt::white));
  EXPECT_LT(qGray(framed.pixel(8, 24)), 128);  // on the frame's left side
  ASSERT_EQ(fresh.Problems().size(), 1u);
  EXPECT_NE(fresh.Problems()[0].find("pics/a.png cannot be shown"), std::string::npos) << fresh.Problems()[0];
}

namespace {

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(uint32_t n) {
  return {char(n >> 24), char((n >> 16) & 0xFF), char((n >> 8) & 0xFF), char(n & 0xFF)};
}

std::string PngChunk(const std::string& type, const std::string& data) {
  return BigEndian(uint32_t(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A well-formed PNG header for a picture of width x height RGB pixels, with a
// scrap of pixel data: what a file claiming a picture too large to hold looks like.
std::string HugePng(uint32_t width, uint32_t height) {
  const std::string header = BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", std::string("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10)) + PngChunk("IEND", "");
}

}  // namespace

TEST(ImagePixels, FilesThatCannotBeShownAreReportedOnceAndNeverHoldUpARedraw) {
  DrawingFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  ASSERT_TRUE(folder.made_fifo);
  WriteBytes(folder.Path() / "corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "then nothing a PNG holds");
  WriteBytes(folder.Path() / "empty.png", "");
  WriteBytes(folder.Path() / "huge.png", HugePng(100'000, 100'000));
  const std::vector<std::string> paths = {(folder.Path() / "corrupt.png").string(), (folder.Path() / "empty.png").string(),
                                          (folder.Path() / "huge.png").string(), (folder.Path() / "pics").string(),
                                          (folder.Path() / "fifo").string(),     "/dev/zero",
                                          (folder.Path() / "gone.png").string()};
  RasterSurface surface(32, 32);
  const ImageCorners corners{{0, 0}, {16, 0}, {0, 16}};
  for (const std::string& path : paths) {
    EXPECT_FALSE(surface.DrawImage(path, corners, {})) << path;
    EXPECT_FALSE(surface.DrawImage(path, corners, {})) << path;
  }
  const std::vector<std::string>& problems = surface.ImageProblems();
  ASSERT_EQ(problems.size(), paths.size());
  for (size_t k = 0; k < paths.size(); ++k)
    EXPECT_EQ(problems[k].rfind("image file " + paths[k] + " cannot be shown: ", 0), 0u) << problems[k];
  EXPECT_EQ(surface.Image().pixelColor(8, 8), QColor(Qt::white));
}

TEST(ImageEntity, HostileTermsDrawOnlyWhatIsFiniteOnEverySurface) {
  DrawingFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const auto image = [](std::string kind, const Pairs& terms) {
    return Concat({{{0, kind}, {8, "0"}, {340, "2A"}}, terms});
  };
  const std::vector<std::pair<const char*, Pairs>> cases = {
      {"vectors of 1e308", {{11, "1e308"}, {21, "0"}, {12, "0"}, {22, "1e308"}, {13, "4"}, {23, "2"}}},
      {"a size of 1e308", {{11, "1"}, {22, "1"}, {13, "1e308"}, {23, "1e308"}}},
      {"no vectors at all", {{13, "4"}, {23, "2"}}},
      {"vectors along one line", {{11, "1"}, {21, "1"}, {12, "2"}, {22, "2"}, {13, "4"}, {23, "2"}}},
      {"a negative size", {{11, "1"}, {22, "1"}, {13, "-4"}, {23, "-2"}}},
      {"values that are no numbers", {{10, "nan"}, {11, "inf"}, {22, "x"}, {13, "4"}, {23, "2"}}},
      {"a clip boundary of one vertex", {{11, "1"}, {22, "1"}, {13, "4"}, {23, "2"}, {280, "1"}, {14, "0"}, {24, "0"}}},
      {"a clip boundary far outside", {{11, "1"}, {22, "1"}, {13, "4"}, {23, "2"}, {280, "1"}, {71, "1"},
                                       {14, "-1e300"}, {24, "-1e300"}, {14, "1e300"}, {24, "1e300"}}},
      {"a clip's y before any x", {{11, "1"}, {22, "1"}, {13, "4"}, {23, "2"}, {280, "1"}, {71, "2"}, {24, "5"},
                                   {14, "0"}, {14, "1"}, {24, "1"}, {14, "3"}}},
  };
  for (const auto& [label, terms] : cases) {
    for (const char* kind : {"IMAGE", "WIPEOUT"}) {
      const PreparedDrawing& drawing = folder.Load(DrawingFile(
          Concat({image(kind, terms), Line(0, 0, 10, 10)}), ImageDefinition("2A", "pics/a.png")));
      RecordingSurface recording(400, 400);
      for (const bool fitted : {true, false}) {
        if (!fitted || !FitToExtents(recording, drawing)) ApplyScale(recording, {-50, -50, 100, 100});
        DrawDrawing(recording, drawing, "");
      }
      for (const SurfaceCall& call : recording.Calls)
        for (const double arg : call.Args) EXPECT_TRUE(std::isfinite(arg)) << label << ", " << kind << ": " << call.Name;
      RasterSurface raster(64, 64);
      ApplyScale(raster, {-50, -50, 100, 100});
      DrawDrawing(raster, drawing, "");
      EXPECT_TRUE(raster.ImageProblems().empty()) << label << ", " << kind;
    }
  }
}
