#include "dxf/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace DXF {

namespace {

// A mapping the bus-error handler stands in for. Begin is 0 while the slot
// is free or being filled; the handler only reads.
struct GuardedRange {
  std::atomic<bool> Taken{false};
  std::atomic<uintptr_t> Begin{0}, End{0};
  std::atomic<bool> CutShort{false};
};

// As many files as are loaded at once, with room to spare: a load that finds
// no slot reads its file instead.
constexpr int kGuardedRanges = 64;
GuardedRange guardedRanges[kGuardedRanges];
struct sigaction earlierBusHandler {};
uintptr_t pageSize = 4096;
std::once_flag busHandlerInstalled;

// A signal that is not about a guarded mapping goes where it went before.
void PassOn(int signal, siginfo_t* info, void* context) {
  if (earlierBusHandler.sa_flags & SA_SIGINFO) {
    if (earlierBusHandler.sa_sigaction) return earlierBusHandler.sa_sigaction(signal, info, context);
  } else if (earlierBusHandler.sa_handler != SIG_DFL && earlierBusHandler.sa_handler != SIG_IGN) {
    return earlierBusHandler.sa_handler(signal);
  }
  // The system's own action, once the faulting access is made again.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
}

// Only calls that are safe in a signal handler: atomics and mmap, a bare
// system call.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (GuardedRange& range : guardedRanges) {
    const uintptr_t begin = range.Begin.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= range.End.load(std::memory_order_acquire)) continue;
    void* const page = reinterpret_cast<void*>(address & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
    range.CutShort.store(true, std::memory_order_relaxed);
    return;
  }
  PassOn(signal, info, context);
}

void InstallBusHandler() {
  pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction handler {};
  handler.sa_sigaction = OnBusError;
  handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&handler.sa_mask);
  ::sigaction(SIGBUS, &handler, &earlierBusHandler);
}

int TakeGuardedRange() {
  for (int k = 0; k < kGuardedRanges; ++k) {
    bool free = false;
    if (guardedRanges[k].Taken.compare_exchange_strong(free, true)) return k;
  }
  return -1;
}

// Pages of a mapping faulted in for reading, so that the system reads the
// file ahead as it does for read(); a page past the file's end stops it.
bool BringInPages(const char* start, size_t length) {
#ifdef MADV_POPULATE_READ
  if (::madvise(const_cast<char*>(start), length, MADV_POPULATE_READ) == 0) return true;
  if (errno != EINVAL) return false;  // EFAULT: the file ends inside
#endif
  // A system without that advice: a look at each page, which the bus-error
  // handler answers past the file's end.
  volatile char sink = 0;
  for (size_t at = 0; at < length; at += pageSize) sink = static_cast<char>(sink + start[at]);
  return true;
}

}  // namespace

MappedFile::~MappedFile() {
  if (!data_) return;
  GuardedRange& range = guardedRanges[slot_];
  range.Begin.store(0, std::memory_order_release);
  range.End.store(0, std::memory_order_release);
  ::munmap(data_, mapped_);
  range.Taken.store(false, std::memory_order_release);
}

bool MappedFile::Map(int fd, size_t size) {
  if (data_ || size == 0) return false;
  std::call_once(busHandlerInstalled, InstallBusHandler);
  slot_ = TakeGuardedRange();
  if (slot_ < 0) return false;
  void* const memory = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (memory == MAP_FAILED) {
    guardedRanges[slot_].Taken.store(false, std::memory_order_release);
    slot_ = -1;
    return false;
  }
  data_ = static_cast<char*>(memory);
  size_ = mapped_ = size;
  GuardedRange& range = guardedRanges[slot_];
  range.CutShort.store(false, std::memory_order_relaxed);
  range.End.store(reinterpret_cast<uintptr_t>(data_) + (size + pageSize - 1) / pageSize * pageSize,
                  std::memory_order_release);
  range.Begin.store(reinterpret_cast<uintptr_t>(data_), std::memory_order_release);
  return true;
}

FileRead MappedFile::BringIn(int fd, int threads, const std::function<void(int64_t done, int64_t total)>& onProgress,
                             const std::atomic<bool>* cancel) {
  FileRead read = InPiecesOnThreads(size_, threads, onProgress, cancel, [&](size_t first, size_t length, int& error) {
    if (BringInPages(data_ + first, length)) return length;
    error = EIO;  // a page that cannot be read, unless the file has become shorter
    return size_t{0};
  });
  if (read.Bytes < size_ && !read.Cancelled) {
    // Cut short while it was brought in: its bytes up to where it ends now.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size >= 0 && static_cast<size_t>(info.st_size) < size_) {
      read.Bytes = static_cast<size_t>(info.st_size);
      read.Error = 0;
      read.CutShort = true;
    }
  }
  size_ = read.Bytes;
  return read;
}

bool MappedFile::CutShort() const {
  return data_ && guardedRanges[slot_].CutShort.load(std::memory_order_relaxed);
}

}  // namespace DXF
