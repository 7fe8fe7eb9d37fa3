#include "raster/image_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QLineF>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "raster/qt_painting.h"

namespace DXF {

namespace {

// The bytes of a regular file into `bytes`; otherwise the reason. Opened
// without waiting, so that a FIFO or a device named in a drawing never holds
// up a redraw, and checked on the open file, so that what is read is what was
// checked.
std::string ReadRegularFile(const std::string& path, QByteArray& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  std::string reason;
  struct stat info {};
  if (::fstat(fd, &info) != 0) reason = std::strerror(errno);
  else if (!S_ISREG(info.st_mode)) reason = "it is not a regular file";
  else if (info.st_size > ImageCache::kLargestFile) reason = "the file is too large";
  if (reason.empty()) {
    bytes.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) reason = std::strerror(errno);
      if (got <= 0) break;  // an error, or the file shrank while it was read
      done += got;
    }
    bytes.truncate(done);
  }
  ::close(fd);
  return reason;
}

// The image in `bytes`, of any format Qt reads, within Qt's allocation
// limit; otherwise the reason.
std::string DecodeImage(QByteArray& bytes, QImage& image) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (reader.read(&image)) return {};
  const QString error = reader.errorString();
  return error.isEmpty() ? std::string("it is no image that can be read") : error.toStdString();
}

int64_t BytesOf(const QImage& image) { return int64_t{image.sizeInBytes()}; }

bool IsFinite(QPointF point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

}  // namespace

ImageCache::Entry& ImageCache::Read(const std::string& path) {
  const auto [place, added] = entries_.try_emplace(path);
  Entry& entry = place->second;
  entry.LastUse = ++uses_;
  if (!added && (entry.Failed || !entry.Original.isNull())) return entry;
  QByteArray bytes;
  std::string reason = ReadRegularFile(path, bytes);
  if (reason.empty()) reason = DecodeImage(bytes, entry.Original);
  if (reason.empty() && entry.Original.isNull()) reason = "it holds no pixels";
  if (!reason.empty()) {
    entry.Original = QImage();
    entry.Failed = true;
    problems_.push_back("image file " + path + " cannot be shown: " + reason);
    return entry;
  }
  bytesHeld_ += BytesOf(entry.Original);
  MakeRoom(entry);
  return entry;
}

void ImageCache::MakeRoom(const Entry& keep) {
  while (bytesHeld_ > kMostBytesHeld) {
    Entry* oldest = nullptr;
    for (auto& [path, entry] : entries_)
      if (&entry != &keep && !entry.Original.isNull() && (!oldest || entry.LastUse < oldest->LastUse))
        oldest = &entry;
    if (!oldest) return;
    bytesHeld_ -= BytesOf(oldest->Original) + BytesOf(oldest->Scaled);
    oldest->Original = QImage();
    oldest->Scaled = QImage();
  }
}

const QImage* ImageCache::Image(const std::string& path) {
  const Entry& entry = Read(path);
  return entry.Failed ? nullptr : &entry.Original;
}

const QImage* ImageCache::Scaled(const std::string& path, QSize size) {
  Entry& entry = Read(path);
  if (entry.Failed) return nullptr;
  size = size.boundedTo(entry.Original.size()).expandedTo(QSize(1, 1));
  if (size == entry.Original.size()) return &entry.Original;
  if (entry.Scaled.size() != size) {
    bytesHeld_ -= BytesOf(entry.Scaled);
    entry.Scaled = entry.Original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    bytesHeld_ += BytesOf(entry.Scaled);
    MakeRoom(entry);
  }
  return entry.Scaled.isNull() ? nullptr : &entry.Scaled;
}

bool PaintImage(QPainter& painter, ImageCache& cache, const std::string& path, const ImagePlace& place,
                const QRectF& area) {
  const QPointF topLeft = place.TopLeft, topRight = place.TopRight, bottomLeft = place.BottomLeft;
  if (!IsFinite(topLeft) || !IsFinite(topRight) || !IsFinite(bottomLeft) ||
      !std::all_of(place.Clip.begin(), place.Clip.end(), [](QPointF point) { return IsFinite(point); }))
    return true;
  // Cut to the area first, as every polygon is: the painter's own arithmetic
  // would overflow on coordinates far outside it.
  QRectF shownArea = area;
  QPainterPath clipPath;
  if (!place.Clip.isEmpty()) {
    const QPolygonF clip = ClipPolygon(place.Clip, area.left(), area.top(), area.right(), area.bottom());
    if (clip.size() < 3) return true;
    clipPath.addPolygon(clip);
    clipPath.setFillRule(Qt::OddEvenFill);
    shownArea &= clip.boundingRect();
  }
  const QImage* original = cache.Image(path);
  if (!original) return false;
  // The size the image is shown at on the device, which may be scaled from
  // the painter's coordinates.
  const QTransform toDevice = painter.combinedTransform();
  const double across = QLineF(toDevice.map(topLeft), toDevice.map(topRight)).length();
  const double down = QLineF(toDevice.map(topLeft), toDevice.map(bottomLeft)).length();
  if (!std::isfinite(across) || !std::isfinite(down)) return true;
  const auto pixels = [](double length, int most) { return int(std::clamp(std::ceil(length), 1.0, double(most))); };
  const QImage* shown =
      cache.Scaled(path, QSize(pixels(across, original->width()), pixels(down, original->height())));
  if (!shown) return false;
  const double width = shown->width(), height = shown->height();
  const QPointF along = (topRight - topLeft) / width, up = (bottomLeft - topLeft) / height;
  const QTransform placed(along.x(), along.y(), up.x(), up.y(), topLeft.x(), topLeft.y());
  bool invertible = false;
  const QTransform fromArea = placed.inverted(&invertible);
  if (!invertible) return true;
  // The part of the image that meets the area, with a pixel more around it
  // for the smoothing; far out of the view the map is cut before it is rounded.
  QRectF reached = fromArea.mapRect(shownArea);
  const QRectF whole(-1, -1, width + 2, height + 2);
  const bool finite = std::isfinite(reached.left()) && std::isfinite(reached.right()) &&
                      std::isfinite(reached.top()) && std::isfinite(reached.bottom());
  reached = finite ? reached & whole : whole;
  const QRect visible = reached.toAlignedRect().adjusted(-1, -1, 1, 1) & shown->rect();
  if (visible.isEmpty()) return true;
  painter.save();
  if (!clipPath.isEmpty()) painter.setClipPath(clipPath, Qt::IntersectClip);
  painter.setTransform(placed, true);
  // Magnified, each pixel shows as the square it is, as scanned plans are read.
  const bool magnified = across > 2 * width || down > 2 * height;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, !magnified);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(visible.topLeft(), *shown, visible);
  painter.restore();
  return true;
}

}  // namespace DXF
