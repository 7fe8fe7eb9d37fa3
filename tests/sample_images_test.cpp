// The samples drawn as pellorin-render draws them, but in the font bundled
// with the tests (so that they look the same on any machine), compared with
// the images of tests/reference. With PELLORIN_WRITE_REFERENCES=1
// (scripts/update-references) the drawings are written there first, after an
// intended change of the drawing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>

#include "dxf_fixture.h"
#include "raster/raster_surface.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"
#include "view/fit_view.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// At most this share of the pixels may differ from the reference: room for
// the anti-aliasing of another Qt, not for a drawing moved or lost.
constexpr double kTolerance = 0.003;
// What the comparison must catch differs from the reference by this many
// times the tolerance at least.
constexpr double kClearly = 3;

const std::filesystem::path kSource = PELLORIN_SOURCE_DIR;

QImage White(QSize size) {
  QImage white(size, QImage::Format_RGB32);
  white.fill(Qt::white);
  return white;
}

// The picture moved by `offset` pixels, white where nothing was moved in.
QImage Shifted(const QImage& picture, QPoint offset) {
  QImage shifted = White(picture.size());
  QPainter(&shifted).drawImage(offset, picture);
  return shifted;
}

// The share of pixels that differ by more than a little in any channel.
double DifferentShare(const QImage& first, const QImage& second) {
  const QImage a = first.convertToFormat(QImage::Format_RGB32), b = second.convertToFormat(QImage::Format_RGB32);
  long different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      different += std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                   std::abs(qBlue(p) - qBlue(q)) > 48;
    }
  return static_cast<double>(different) / (a.width() * a.height());
}

// The file loaded, fitted and drawn as pellorin-render does it, its text in
// `family`; a null image when the file cannot be read or fitted.
QImage Drawn(const std::filesystem::path& file, const QString& family) {
  DXF::DxfReader reader;
  DXF::DxfDrawing drawing;
  if (!DXF::LoadDrawing(reader, file.string(), drawing).Loaded()) return QImage();
  const DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  DXF::RasterSurface surface(kWidth, kHeight);
  surface.SetFontFamily(family);
  if (!DXF::FitToExtents(surface, prepared)) return QImage();
  DXF::DrawDrawing(surface, prepared, "");
  return surface.Image().copy();
}

// The exit status of pellorin-render run with `arguments`, its messages dropped.
int RunPellorinRender(std::initializer_list<std::string> arguments) {
  std::string command = std::string("\"") + PELLORIN_RENDER + "\"";
  for (const std::string& argument : arguments) command += " \"" + argument + "\"";
  command += " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SampleImages, MatchTheReferences) {
  // The test main adds the font bundled with the tests.
  const QString family = QStringLiteral("Pellorin Test Sans");
  QFont heavy(family);
  heavy.setWeight(QFont::Black);
  ASSERT_EQ(QFontInfo(heavy).family(), family) << "text would be drawn in another font";

  const bool writing = !qEnvironmentVariableIsEmpty("PELLORIN_WRITE_REFERENCES");
  const auto references = kSource / "tests" / "reference";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixture::SamplesFolder())) {
    if (entry.path().extension() != ".dxf") continue;
    const std::string name = entry.path().filename().string();
    const QImage drawn = Drawn(entry.path(), family);
    ASSERT_FALSE(drawn.isNull()) << name;
    const auto reference = references / (entry.path().stem().string() + ".png");
    if (writing) {
      ASSERT_TRUE(drawn.save(QString::fromStdString(reference.string()), "PNG")) << reference;
    }
    const QImage expected(QString::fromStdString(reference.string()));
    ASSERT_FALSE(expected.isNull()) << "no reference image " << reference;
    ASSERT_EQ(drawn.size(), expected.size()) << name;
    EXPECT_LT(DifferentShare(drawn, expected), kTolerance) << name;

    // The comparison can tell: a blank picture, or this one off by as little
    // as a pixel, would fail it by far.
    EXPECT_GT(DifferentShare(drawn, White(drawn.size())), kClearly * kTolerance) << name;
    for (const QPoint offset : {QPoint(1, 0), QPoint(0, -1), QPoint(2, 2)})
      EXPECT_GT(DifferentShare(Shifted(drawn, offset), expected), kClearly * kTolerance)
          << name << " shifted by " << offset.x() << "," << offset.y();
    ++compared;
  }
  EXPECT_GT(compared, 0);
  using std::filesystem::directory_iterator;
  const auto images = std::distance(directory_iterator(references), directory_iterator());
  EXPECT_EQ(images, compared) << "a reference without its sample";
}

TEST(PellorinRender, WritesThePictureOrSaysWhyNot) {
  const fixture::TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string sample = (fixture::SamplesFolder() / "floor_plan_r12.dxf").string();
  const std::string picture = (folder.Path() / "plan.png").string();

  ASSERT_EQ(RunPellorinRender({sample, "-o", picture, "--size", "320x240"}), 0);
  const QImage written(QString::fromStdString(picture));
  ASSERT_EQ(written.size(), QSize(320, 240));
  EXPECT_GT(DifferentShare(written, White(written.size())), 0.01) << "nothing drawn";

  const std::string unwritten = (folder.Path() / "unwritten.png").string();
  EXPECT_EQ(RunPellorinRender({"/nonexistent.dxf", "-o", unwritten}), 1);
  EXPECT_EQ(RunPellorinRender({sample, "-o", (folder.Path() / "no" / "folder.png").string()}), 1);
  EXPECT_FALSE(std::filesystem::exists(unwritten));
  for (const std::string size : {"0x0", "800", "800x-1", "20000x10"})
    EXPECT_EQ(RunPellorinRender({sample, "-o", unwritten, "--size", size}), 2) << size;
  EXPECT_EQ(RunPellorinRender({sample}), 2) << "no output named";
}
