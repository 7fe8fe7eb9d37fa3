// pellorin-render's colour options: --cad-colours and --background.

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "tool_run.h"

namespace {

int RenderStatus(const std::vector<std::string>& arguments, std::string& output) {
  const fixture::ToolRun run = fixture::RunTool(PELLORIN_RENDER, arguments);
  output += run.Output;
  return run.Status;
}

// Two wide lines: colour 30 and colour 7.
std::string TwoLines() {
  const auto line = [](const char* color, const char* y) -> fixture::Pairs {
    return {{0, "LINE"}, {62, color}, {39, "9"}, {10, "0"}, {20, y}, {11, "100"}, {21, y}};
  };
  return fixture::EntitiesFile(fixture::Concat({line("30", "0"), line("7", "50")}));
}

int PixelsOf(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
  return count;
}

}  // namespace

TEST(PellorinRender, ColourOptionsChooseTableAndBackground) {
  const fixture::TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string input = (folder.Path() / "lines.dxf").string();
  std::ofstream(input) << TwoLines();
  const QRgb orange = qRgb(255, 127, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  const struct Case {
    std::vector<std::string> Options;
    bool Orange;    // colour 30 shows orange
    QRgb Back;      // the corner
    QRgb Seven;     // colour 7
  } kCases[] = {
      {{}, false, white, black},
      {{"--cad-colours"}, true, white, black},
      {{"--background", "black"}, false, black, white},
      {{"--cad-colours", "--background", "black"}, true, black, white},
      {{"--background", "white"}, false, white, black},
  };
  for (const Case& c : kCases) {
    const std::string output = (folder.Path() / "out.png").string();
    std::vector<std::string> arguments = {input, "-o", output, "--size", "200x150"};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    std::string said;
    ASSERT_EQ(RenderStatus(arguments, said), 0) << said;
    const QImage image(QString::fromStdString(output));
    ASSERT_FALSE(image.isNull());
    const std::string what = c.Options.empty() ? "no options" : c.Options.front() + " ...";
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, c.Back & 0xFFFFFF) << what;
    EXPECT_EQ(PixelsOf(image, orange) > 100, c.Orange) << what;
    EXPECT_GT(PixelsOf(image, c.Seven), 100) << what << ": colour 7";
  }
  std::string said;
  EXPECT_EQ(RenderStatus({input, "-o", "x.png", "--background", "grey"}, said), 2);
  EXPECT_NE(said.find("--background grey: use white or black"), std::string::npos) << said;
}
