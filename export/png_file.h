#pragma once

#include <QImage>
#include <string>

namespace DXF {

// Writes `image` as an 8-bit RGB PNG file (pixels of 96 to the inch unless
// the image says otherwise), compressed for speed: the rows unfiltered and
// cut into strips that zlib deflates side by side, on up to `threads`
// threads, at level 1 with run-length matching, joined into one stream.
// A drawing's picture is mostly flat background and thin lines, where the
// filters buy little and cost most of the time; Qt's writer offers neither
// the filters nor the threads, and took 70 ms for a 1600 x 1200 picture where
// this takes a fraction of it, in fewer bytes. False when the file cannot be
// written; memory that runs out throws std::bad_alloc.
bool WritePngFile(const QImage& image, const std::string& path, int threads);

}  // namespace DXF
