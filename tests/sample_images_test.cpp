// The samples drawn by pellorin-render, compared with the checked-in images
// of tests/reference (scripts/update-references writes them anew).

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "dxf_fixture.h"

namespace {

// The share of pixels that differ by more than a little in any channel.
double DifferentShare(const QImage& a, const QImage& b) {
  long different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      different += std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                   std::abs(qBlue(p) - qBlue(q)) > 48;
    }
  return double(different) / (a.width() * a.height());
}

}  // namespace

TEST(SampleImages, MatchTheReferences) {
  const auto references = std::filesystem::path(PELLORIN_SOURCE_DIR) / "tests" / "reference";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixture::SamplesFolder())) {
    if (entry.path().extension() != ".dxf") continue;
    const auto reference = references / (entry.path().stem().string() + ".png");
    const std::string output = testing::TempDir() + entry.path().stem().string() + ".png";
    const std::string command = std::string("\"") + PELLORIN_RENDER + "\" \"" + entry.path().string() + "\" -o \"" +
                                output + "\" --size 800x600 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage drawn(QString::fromStdString(output));
    const QImage expected(QString::fromStdString(reference.string()));
    ASSERT_FALSE(expected.isNull()) << "no reference image " << reference;
    ASSERT_EQ(drawn.size(), expected.size());
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32), b = expected.convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(DifferentShare(a, b), 0.003) << entry.path().filename();
    // Not blank: a drawing is there.
    EXPECT_GT(DifferentShare(a, QImage(a.size(), QImage::Format_RGB32).convertToFormat(QImage::Format_RGB32)), 0.0);
    ++compared;
  }
  EXPECT_EQ(compared, 4);
}

TEST(PellorinRender, RefusesWhatItCannotRead) {
  const std::string missing = std::string("\"") + PELLORIN_RENDER + "\" /nonexistent.dxf -o /tmp/x.png 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 1);
  const std::string usage = std::string("\"") + PELLORIN_RENDER + "\" --size 0x0 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
}
