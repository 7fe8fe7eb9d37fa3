/*
 * Passes jobs from callers to kept threads through one queue. Post appends a job and wakes one
 * waiter, and each thread loops in Serve, taking the front job. One mutex guards the queue, the
 * thread list and the stop flag.
 */
#include "dxf/thread_pool.h"

#include <utility>

namespace DXF {

ThreadPool::~ThreadPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool ThreadPool::Post(std::function<void()>&& job, size_t threads) {
  {
    const std::lock_guard lock(mutex_);
    try {
      if (threads_.capacity() < threads) threads_.reserve(threads);
      while (threads_.size() < threads) threads_.emplace_back(&ThreadPool::Serve, this);
    } catch (...) {  // the system starts no more threads, or there is no memory for one: those started run it
    }
    if (threads_.empty()) return false;
    try {
      jobs_.push_back(std::move(job));
    } catch (...) {
      return false;
    }
  }
  posted_.notify_one();
  return true;
}

size_t ThreadPool::Threads() const {
  const std::lock_guard lock(mutex_);
  return threads_.size();
}

void ThreadPool::Serve() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Reached with an empty queue only when stopping, so jobs still queued are run before the
      // threads leave.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run with the mutex released, so other threads can take jobs and a job can itself post.
    job();
  }
}

ThreadPool& ProcessThreadPool() {
  static ThreadPool& pool = *new ThreadPool;
  return pool;
}

}  // namespace DXF
