#pragma once

// Threads kept to run jobs, so that a call that shares its work out over
// threads does not start threads of its own each time.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace DXF {

// Threads that wait for jobs and run them in the order they were posted,
// each job on one of them. Started as posts ask for them and kept until the
// pool is destroyed, which waits for the jobs posted to be run.
class ThreadPool {
 public:
  ThreadPool() = default;
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues `job` for one of the pool's threads, first starting threads up to
  // `threads` where it has fewer; false, and `job` not queued, where the
  // pool has no thread (the system starts none) or no memory to queue it.
  // A job is to catch what it throws: what escapes it ends the process.
  [[nodiscard]] bool Post(std::function<void()>&& job, size_t threads);
  // The threads started so far.
  size_t Threads() const;

 private:
  void Serve();

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// The pool that ForEachOnThreads shares its work out on. One for the
// process, where each caller owning one would not do: the calls come from
// free routines of every layer (reading, preparing, writing an image), some
// nested in another's tasks, and a pool each would start threads at every
// call again or keep a set idle per routine. Made on first use and never
// destroyed: a thread still reading when the process ends (a load the
// window gave up on) must find it there.
ThreadPool& ProcessThreadPool();

}  // namespace DXF
