#pragma once

// A file's bytes seen through a read-only mapping of the file: the system
// hands over the pages it already holds, where reading would copy them into
// fresh memory that it first zeroes (a tenth of a large plan's load).
//
// A mapped file that is cut short by another program while it is mapped
// raises SIGBUS at the first look past its new end. A handler that every
// mapping shares (a signal handler is the process's own, so its list of
// mappings is too) puts a page of zeros in place of the lost one and marks
// the mapping, which then reports that it was cut short.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "dxf/parallel_load.h"

namespace DXF {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps the first `size` bytes of the open regular file `fd`. False, with
  // nothing mapped, where the system cannot map it (a file system without
  // mappings, no slot left among the guarded mappings): it is then read.
  bool Map(int fd, size_t size);

  // Brings the mapped pages in, a piece of 4 MB at a time on `threads`
  // threads, as ReadFileOnThreads reads them: `onProgress` (may be empty)
  // hears the bytes brought in so far on the calling thread, a set `cancel`
  // leaves the pieces not started. A file found shorter than its mapping
  // gives the bytes up to its new end and is reported cut short; a page that
  // cannot be read otherwise is an error (EIO).
  [[nodiscard]] FileRead BringIn(int fd, int threads,
                                 const std::function<void(int64_t done, int64_t total)>& onProgress,
                                 const std::atomic<bool>* cancel);

  std::string_view View() const { return {data_, size_}; }
  // Whether a look at the bytes met a page the file no longer holds, which
  // then read as zeros.
  bool CutShort() const;

 private:
  char* data_ = nullptr;
  size_t size_ = 0;     // the bytes looked at
  size_t mapped_ = 0;   // the length of the mapping
  int slot_ = -1;       // among the guarded mappings
};

}  // namespace DXF
