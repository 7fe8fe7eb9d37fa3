#pragma once

// Reading a long entity list on several threads: the text is cut into parts
// at 0 groups that open a top-level entity, each part is read on its own, and
// the parts are joined in file order into what reading on one thread gives.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/entity_parser.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"
#include "dxf/thread_pool.h"

namespace DXF {

// The cores this process may run on: those of its affinity (taskset, a
// container's share), not all the machine has; at least 1.
int UsableCores();

// The threads the environment's PELLORIN_THREADS asks for: a whole number
// from 1 up, at most `most`; 0 where it is unset or holds anything else.
// What every part of the program that starts threads of its own takes first.
int ThreadsAskedByEnvironment(int most);

// The threads a load of a text of `textBytes` reads on: `asked` when above 0;
// else what PELLORIN_THREADS asks (ThreadsAskedByEnvironment, at most 64); else
// one for a text under 4 MB and the usable cores, at most 8, for a larger one.
int LoadThreadCount(int asked, size_t textBytes);

// Runs `task` for each index below `count`, spread over up to `threads`
// threads, this one among them: the others are threads of the process's
// pool (ProcessThreadPool), and one thread or one index runs here alone.
// Returns when every index is done. This thread takes indices until none is
// left and waits only for those under way elsewhere, so that a task may
// itself call ForEachOnThreads while the pool's threads are all busy; a
// share the pool starts only once the work is over ends without touching
// `task`. What `task` throws on any thread (memory that ran out) leaves the
// indices not yet started undone and is thrown again here, once the tasks
// under way are done; the first thrown wins.
template <typename Task>
void ForEachOnThreads(int threads, size_t count, Task&& task) {
  if (threads <= 1 || count <= 1) {
    for (size_t index = 0; index < count; ++index) task(index);
    return;
  }
  struct Progress {
    std::atomic<size_t> Next{0}, Done{0};
    std::atomic<bool> Failed{false};
    std::exception_ptr Failure;  // written by the thread that set Failed, before its task counts as done
  };
  const auto progress = std::make_shared<Progress>();
  auto work = [progress, count, &task] {
    for (size_t index; (index = progress->Next.fetch_add(1)) < count;) {
      if (!progress->Failed.load(std::memory_order_relaxed)) {
        try {
          task(index);
        } catch (...) {
          if (!progress->Failed.exchange(true)) progress->Failure = std::current_exception();
        }
      }
      if (progress->Done.fetch_add(1) + 1 == count) progress->Done.notify_all();
    }
  };
  const size_t helpers = std::min(size_t(threads), count) - 1;
  ThreadPool& pool = ProcessThreadPool();
  try {
    for (size_t k = 0; k < helpers; ++k)
      if (!pool.Post(std::function<void()>(work), helpers)) break;
  } catch (...) {  // no memory for a share: this thread and those posted do it
  }
  work();
  for (size_t done; (done = progress->Done.load()) < count;) progress->Done.wait(done);
  if (progress->Failure) std::rethrow_exception(progress->Failure);
}

// The indices below `count` that `chosen` picks, in order, looked for in
// parts on `threads` threads.
template <typename Chosen>
std::vector<uint32_t> IndicesWhere(size_t count, int threads, Chosen&& chosen) {
  const size_t parts = size_t(std::max(threads, 1));
  std::vector<std::vector<uint32_t>> found(parts);
  ForEachOnThreads(threads, parts, [&](size_t part) {
    for (size_t i = count * part / parts; i < count * (part + 1) / parts; ++i)
      if (chosen(i)) found[part].push_back(uint32_t(i));
  });
  std::vector<uint32_t> indices;
  size_t total = 0;
  for (const std::vector<uint32_t>& part : found) total += part.size();
  indices.reserve(total);
  for (const std::vector<uint32_t>& part : found) indices.insert(indices.end(), part.begin(), part.end());
  return indices;
}

// Faults in the whole pages of a fresh buffer for writing, a share on each of
// `threads` threads: the system zeroes them side by side, where the first
// writes of one thread would have it zero them one after another.
void PrefaultOnThreads(void* start, size_t bytes, int threads);

// `count` copies of `value` in a list whose fresh pages were faulted in on
// `threads` threads first (see PrefaultOnThreads), for the large lists
// worked out per entity.
template <typename T>
std::vector<T> FilledOnThreads(size_t count, const T& value, int threads) {
  std::vector<T> list;
  list.reserve(count);
  PrefaultOnThreads(list.data(), count * sizeof(T), threads);
  list.assign(count, value);
  return list;
}

// What ReadFileOnThreads read, or InPiecesOnThreads dealt with.
struct FileRead {
  size_t Bytes = 0;    // from the file's start on, without a gap
  int Error = 0;       // the errno of a read that failed inside those bytes; 0 for none
  bool Cancelled = false;
  bool CutShort = false;  // the file ended before the size asked: another program cut it short
};

// Reads the first `size` bytes of the open file `fd` into the fresh buffer
// `buffer`, pieces of it side by side on `threads` threads, each faulting in
// the pages of its own piece first, so that the system zeroes them and copies
// into them in parallel. A file that shrinks while it is read gives the bytes
// up to the first piece that came short, and is reported cut short. `onProgress` (may be empty) hears
// the bytes read so far, on the calling thread only; a set `cancel` leaves the
// pieces not started unread.
[[nodiscard]] FileRead ReadFileOnThreads(int fd, char* buffer, size_t size, int threads,
                                         const std::function<void(int64_t done, int64_t total)>& onProgress,
                                         const std::atomic<bool>* cancel);

// The first `size` bytes of a file dealt with in pieces of 4 MB side by side
// on `threads` threads, as ReadFileOnThreads reads them: `dealWith(first,
// length, error)` deals with one and gives how many of its bytes it did,
// setting `error` to an errno where it failed.
[[nodiscard]] FileRead InPiecesOnThreads(
    size_t size, int threads, const std::function<void(int64_t done, int64_t total)>& onProgress,
    const std::atomic<bool>* cancel, const std::function<size_t(size_t first, size_t length, int& error)>& dealWith);

// IsValidUtf8 of `bytes`, a share of them on each of `threads` threads.
[[nodiscard]] bool IsValidUtf8OnThreads(std::string_view bytes, int threads);

// What a reading does with the pages of the text it has read, which are not
// looked at again: the model needs the room more.
enum class TextPages {
  Kept,      // the caller's own
  GivenBack, // anonymous memory of the load's: given back once no reading may need them again
  // A mapping of the file, which reads the same again once given back: given
  // back as soon as they are read.
  GivenBackAsRead,
};

// Where the entities of a list go, as ReadEntityList's arguments.
struct EntityListTarget {
  std::vector<DxfEntity>& Entities;
  ProblemLog& Log;
  int64_t& UnlistedProblems;  // the count behind `Log`, for the problems a part only counted
  std::vector<BlockReference>& References;
  SkippedKindCounts& Skipped;
};

// The start of each part of the entity list that starts at `from` in `text`,
// for `parts` parts of about equal size: `from` itself, then the start of the
// first line after each cut that is a 0 group opening an entity of a kind
// read other than VERTEX, SEQEND and ATTRIB, so that a polyline's vertices and
// an insertion's attributes stay with it. A search that meets the end of the
// section first ends the list.
std::vector<size_t> FindPartStarts(std::string_view text, size_t from, int parts);

// Hears how far a reading of a text has come: the bytes from the text's
// start up to where it stands, at most a megabyte apart. May be empty.
using ParsedBytes = std::function<void(size_t parsed)>;

// Reads the entity list that starts where `pairs` stands (with nothing put
// back) on `threads` threads, as ReadEntityList would on one, into `target`.
// Leaves `pairs` where a reading on one thread is once its parts cannot tell
// where the list goes on (at its end, at a group that ends it, or where a
// part did not end at the start of the next), for that reading to go on
// from. The pages of the text are given back as `pages` says, as the parts
// are read. A set `cancel` leaves parts unread; the reading then goes on
// from the first of them. `parsed` hears, on the calling thread, the list's
// start plus the bytes of all parts read so far, whichever thread read them.
void ReadEntityListInParts(std::string_view text, PairReader& pairs, int threads, const EntityListTarget& target,
                           TextPages pages = TextPages::Kept, const std::atomic<bool>* cancel = nullptr,
                           const ParsedBytes& parsed = {});

// ReadEntityList on one thread into `target`, a megabyte of text at a time
// where pages are to be given back or `parsed` hears the steps: the pages
// read are given back after each step, as `pages` says.
[[nodiscard]] bool ReadEntityListInSteps(std::string_view text, PairReader& pairs, const EntityListTarget& target,
                                         TextPages pages, const ParsedBytes& parsed = {});

}  // namespace DXF
