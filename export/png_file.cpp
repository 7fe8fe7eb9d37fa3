#include "export/png_file.h"

#include <zlib.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "dxf/parallel_load.h"
#include "export/output_file.h"

namespace DXF {

namespace {

// A strip of rows, each a filter byte (0, none) and its pixels' red, green
// and blue, deflated on its own.
struct Strip {
  int FirstRow = 0, EndRow = 0;
  std::vector<uint8_t> Deflated;
  uLong Adler = 1;  // of the strip's raw bytes
  bool Done = false;
};

// Feeds `size` bytes to the stream, growing `out` as it fills.
bool Feed(z_stream& stream, std::vector<uint8_t>& out, const uint8_t* data, size_t size, int flush) {
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = uInt(size);
  for (;;) {
    if (stream.avail_out == 0) {
      const size_t used = stream.total_out;
      out.resize(std::max<size_t>(out.size() * 2, 64 << 10));
      stream.next_out = out.data() + used;
      stream.avail_out = uInt(out.size() - used);
    }
    const int result = deflate(&stream, flush);
    if (result == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out != 0) return true;
  }
}

// Deflates the strip's rows as raw deflate data: the last strip ends the
// stream, every other one ends on a byte boundary without ending it, so that
// the strips joined in order are one stream.
void DeflateStrip(const QImage& image, bool last, Strip& strip) {
  z_stream stream{};
  const int started = deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE);
  if (started == Z_MEM_ERROR) throw std::bad_alloc();
  if (started != Z_OK) return;
  try {
    std::vector<uint8_t> row(1 + size_t(image.width()) * 3, 0);
    bool fed = true;
    for (int y = strip.FirstRow; y < strip.EndRow && fed; ++y) {
      const auto* pixel = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      for (size_t x = 0, width = size_t(image.width()); x < width; ++x) {
        row[1 + 3 * x] = uint8_t(pixel[x] >> 16), row[2 + 3 * x] = uint8_t(pixel[x] >> 8);
        row[3 + 3 * x] = uint8_t(pixel[x]);
      }
      strip.Adler = adler32(strip.Adler, row.data(), uInt(row.size()));
      const int flush = y + 1 < strip.EndRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      fed = Feed(stream, strip.Deflated, row.data(), row.size(), flush);
    }
    strip.Deflated.resize(stream.total_out);
    strip.Done = fed;
  } catch (...) {
    deflateEnd(&stream);
    throw;
  }
  deflateEnd(&stream);
}

void PutBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

// Writes a chunk of `type` (four letters) holding `data`.
bool WriteChunk(QFile& file, const char* type, const uint8_t* data, size_t size) {
  std::vector<uint8_t> head;
  PutBigEndian(head, uint32_t(size));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(crc32(0, nullptr, 0), head.data() + 4, 4);
  // Given no bytes, crc32 would start afresh; chunks hold less than the 4 GB it takes at a time.
  if (size > 0) crc = crc32(crc, data, uInt(size));
  std::vector<uint8_t> tail;
  PutBigEndian(tail, uint32_t(crc));
  return file.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) == qint64(head.size()) &&
         file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size) &&
         file.write(reinterpret_cast<const char*>(tail.data()), 4) == 4;
}

// Writes `bytes` as IDAT chunks of at most a gigabyte each.
bool WriteImageData(QFile& file, const std::vector<uint8_t>& bytes) {
  constexpr size_t kLargestChunk = size_t(1) << 30;
  for (size_t at = 0; at < bytes.size(); at += kLargestChunk)
    if (!WriteChunk(file, "IDAT", bytes.data() + at, std::min(kLargestChunk, bytes.size() - at))) return false;
  return true;
}

}  // namespace

bool WritePngFile(const QImage& source, const std::string& path, int threads) {
  const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return false;
  // Strips of at least 32 rows, two a thread, so that a thread done early takes another.
  constexpr int kFewestRows = 32;
  const int stripCount = std::clamp(image.height() / kFewestRows, 1, 2 * std::max(threads, 1));
  std::vector<Strip> strips(static_cast<size_t>(stripCount));
  for (int k = 0; k < stripCount; ++k) {
    strips[size_t(k)].FirstRow = int(int64_t(image.height()) * k / stripCount);
    strips[size_t(k)].EndRow = int(int64_t(image.height()) * (k + 1) / stripCount);
  }
  ForEachOnThreads(threads, strips.size(),
                   [&](size_t k) { DeflateStrip(image, k + 1 == strips.size(), strips[k]); });
  if (!std::all_of(strips.begin(), strips.end(), [](const Strip& strip) { return strip.Done; })) return false;

  QFile file;
  if (!OpenByBytes(file, path)) return false;
  static constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, uint32_t(image.width()));
  PutBigEndian(header, uint32_t(image.height()));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, not interlaced
  std::vector<uint8_t> density;
  PutBigEndian(density, uint32_t(image.dotsPerMeterX()));
  PutBigEndian(density, uint32_t(image.dotsPerMeterY()));
  density.push_back(1);  // a metre
  // The zlib stream: its header (deflate, a 32 KB window, the fastest level), the strips, the Adler-32 of all.
  std::vector<uint8_t> stream{0x78, 0x01};
  uLong adler = adler32(0, nullptr, 0);
  for (const Strip& strip : strips) {
    stream.insert(stream.end(), strip.Deflated.begin(), strip.Deflated.end());
    const auto rawBytes = z_off_t(int64_t(strip.EndRow - strip.FirstRow) * (1 + int64_t(image.width()) * 3));
    adler = adler32_combine(adler, strip.Adler, rawBytes);
  }
  PutBigEndian(stream, uint32_t(adler));
  const bool hasDensity = image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0;
  return file.write(reinterpret_cast<const char*>(kSignature.data()), 8) == 8 &&
         WriteChunk(file, "IHDR", header.data(), header.size()) &&
         (!hasDensity || WriteChunk(file, "pHYs", density.data(), density.size())) && WriteImageData(file, stream) &&
         WriteChunk(file, "IEND", nullptr, 0) && CloseWritten(file);
}

}  // namespace DXF
