#pragma once

// The raster images that the surfaces painting with Qt show: each file read
// once and kept, with one copy scaled to the size it is shown at, and the
// painting of an image into its parallelogram.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace DXF {

class ImageCache {
 public:
  // Files larger than this are not read.
  static constexpr int64_t kLargestFile = int64_t{1} << 30;
  // The decoded images held at once, in bytes: past it the images used
  // longest ago are let go (and read again when shown again). One image is
  // never larger than Qt's image allocation limit (QImageReader), which is
  // kept as it is.
  static constexpr int64_t kMostBytesHeld = int64_t{1} << 30;

  // The image in the file at `path`, read the first time it is asked for:
  // only a regular file is opened, and only read as an image. Nullptr when it
  // cannot be read, which is not tried again (Problems says why).
  const QImage* Image(const std::string& path);
  // The same image scaled to `size` pixels (at most its own size), made once
  // and kept until another size is asked for: once per zoom level, not at
  // every redraw. Nullptr when the image cannot be read or scaled.
  const QImage* Scaled(const std::string& path, QSize size);
  // One line for each file that could not be read, in the order met:
  // "image file PATH cannot be shown: REASON".
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  struct Entry {
    QImage Original;
    QImage Scaled;
    bool Failed = false;
    uint64_t LastUse = 0;
  };
  Entry& Read(const std::string& path);
  // Lets go of the images used longest ago, but `keep`, until the held bytes fit.
  void MakeRoom(const Entry& keep);

  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> problems_;
  int64_t bytesHeld_ = 0;
  uint64_t uses_ = 0;
};

// Where an image is painted, in the painter's coordinates: the corners of
// its parallelogram, and the outline it is cut to (none when empty).
struct ImagePlace {
  QPointF TopLeft, TopRight, BottomLeft;
  QPolygonF Clip;
};

// Paints the image of the file at `path`, from `cache`, into `place`, of
// which `area` is shown; the painter's state is as it was afterwards. Only
// the part of the image that meets `area` is painted, from the copy scaled to
// the size it is shown at when that is smaller than the image. False when the
// image cannot be read; true, with nothing painted, when the parallelogram or
// the clip has no area or misses `area`, or a point is not finite.
[[nodiscard]] bool PaintImage(QPainter& painter, ImageCache& cache, const std::string& path, const ImagePlace& place,
                              const QRectF& area);

}  // namespace DXF
