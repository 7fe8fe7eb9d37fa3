#pragma once

#include <QFile>
#include <string>

namespace DXF {

// Opens the file at `path` for writing, made anew or emptied, named by its
// bytes as given. A name handed to Qt passes through a QString, where Qt 6.4
// turns each byte that is not UTF-8 into U+FFFD under any locale, so that a
// writer given the name would write a file of another. False when the file
// cannot be opened.
[[nodiscard]] bool OpenByBytes(QFile& file, const std::string& path);

// Flushes and closes a file written through Qt: false when any write to it
// failed, which Qt's close alone may forget.
[[nodiscard]] bool CloseWritten(QFile& file);

}  // namespace DXF
