/*
 * Opens output files by descriptor for a QFile to write through, and closes them with earlier
 * errors still counted.
 */
#include "export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace DXF {

bool OpenByBytes(QFile& file, const std::string& path) {
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0) return false;
  // Once opened, the QFile closes the handle itself.
  if (file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(handle);
  return false;
}

bool CloseWritten(QFile& file) {
  // Read before the close, which can clear it.
  const bool writtenSoFar = file.error() == QFileDevice::NoError;
  const bool flushed = file.flush();
  file.close();
  return writtenSoFar && flushed && file.error() == QFileDevice::NoError;
}

}  // namespace DXF
