/*
 * Names a partial file, runs the caller's writer on it, then renames it to the output or unlinks
 * it.
 */
#include "tools/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace DXF {

std::string PartialFileBeside(const std::string& output, int job) {
  const size_t slash = output.rfind('/');
  // The slash is kept, so "out/a.png" with job 2 gives "out/.pellorin-render-PID-2.partial"; an
  // output without a slash gets a bare name.
  std::string partial = slash == std::string::npos ? std::string() : output.substr(0, slash + 1);
  partial.append(".pellorin-render-").append(std::to_string(::getpid()));
  if (job >= 0) partial.append("-").append(std::to_string(job));
  return partial.append(".partial");
}

std::string WriteWhole(const std::string& output, const std::string& partial,
                       const std::function<bool(const std::string& path)>& write, const PartialFileWatch& watch) {
  if (watch) watch(partial);
  // Made here for the system's reason when it cannot be: the writers say only
  // whether they wrote.
  const int made = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (made < 0) {
    // Saved first, since the watch's own calls may change errno.
    const int reason = errno;
    if (watch) watch({});
    return std::strerror(reason);
  }
  ::close(made);
  bool written = false;
  try {
    written = write(partial);
  } catch (...) {
    ::unlink(partial.c_str());
    if (watch) watch({});
    throw;
  }
  if (watch) watch({});
  std::string failure = written ? "" : "the drawing could not be written in full";
  // A failed rename sets the reason here, so the unlink below removes the finished partial file
  // too.
  if (written && ::rename(partial.c_str(), output.c_str()) != 0) failure = std::strerror(errno);
  if (!failure.empty()) ::unlink(partial.c_str());
  return failure;
}

}  // namespace DXF
