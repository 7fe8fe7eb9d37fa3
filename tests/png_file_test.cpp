// PNG pictures deflated in strips side by side: read back, they hold the
// pixels written, whatever the size and the number of threads.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <string>

#include "export/png_file.h"

namespace {

// Flat areas, thin lines and every shade of a gradient, as a drawing's picture holds.
QImage Picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if ((x * 7 + y * 3) % 23 == 0) image.setPixel(x, y, qRgb(x % 256, (x * y) % 256, y % 256));
      if (y == height / 2) image.setPixel(x, y, qRgb(0, 0, 255));
    }
  return image;
}

TEST(PngFile, ReadsBackAsWritten) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // One pixel; fewer rows than a strip; several strips with rows left over; wider than tall.
  const QSize sizes[] = {{1, 1}, {37, 5}, {301, 250}, {1601, 67}};
  for (const QSize size : sizes)
    for (const int threads : {1, 3, 8}) {
      QImage written = Picture(size.width(), size.height());
      written.setDotsPerMeterX(5906), written.setDotsPerMeterY(3780);
      const std::string path = folder.filePath(QStringLiteral("picture.png")).toStdString();
      const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height()) + " on " +
                                std::to_string(threads) + " threads";
      ASSERT_TRUE(DXF::WritePngFile(written, path, threads)) << where;
      QImage read(QString::fromStdString(path), "PNG");
      ASSERT_FALSE(read.isNull()) << where;
      EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), written) << where;
      EXPECT_EQ(read.dotsPerMeterX(), 5906) << where;
      EXPECT_EQ(read.dotsPerMeterY(), 3780) << where;
    }
}

TEST(PngFile, RefusesWhatItCannotWrite) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_FALSE(DXF::WritePngFile(Picture(10, 10), folder.filePath(QStringLiteral("no/such/folder.png")).toStdString(), 2));
  EXPECT_FALSE(DXF::WritePngFile(QImage(), folder.filePath(QStringLiteral("empty.png")).toStdString(), 2));
}

}  // namespace
