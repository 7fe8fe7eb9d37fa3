#include "render/banded_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "dxf/parallel_load.h"
#include "render/surface_base.h"

namespace DXF {

namespace {

// The window's own thread keeps its share of the machine: past 8, the
// threads of an opening held its event loop up for 20 ms and more.
constexpr int kMostDrawThreads = 8;
// Where no window waits, a fitted redraw of a large plan still gains a
// fourth from 8 threads to 15: its bands wait on memory more than on one another.
constexpr int kMostUnattendedDrawThreads = 16;

// Rows beyond its own that a band looks at the boxes of entities in: what
// is drawn reaches past an entity's box by half the widest pen (and a pixel
// of smoothing), a text's letters below its baseline, and a text too small
// to read is drawn as a line of a pixel a character. Every row more costs
// each band the entities of that row.
constexpr int kBandMargin = SurfaceBase::kWidestPen / 2 + 2;
constexpr int kThinLineMargin = 2;

int DrawThreadsUpTo(size_t entities, int most) {
  if (entities < kFewestEntitiesForThreads) return 1;
  if (const int chosen = ThreadsAskedByEnvironment(most)) return chosen;
  return std::clamp(UsableCores(), 1, most);
}

}  // namespace

int AutomaticDrawThreads(size_t entities) { return DrawThreadsUpTo(entities, kMostDrawThreads); }

int UnattendedDrawThreads(size_t entities) { return DrawThreadsUpTo(entities, kMostUnattendedDrawThreads); }

void RunInParts(size_t count, int threads, const std::function<void(size_t from, size_t to)>& work) {
  // Several parts a thread, so that one slow part does not hold the others up.
  const size_t partSize = std::max<size_t>(1, count / (size_t(std::max(threads, 1)) * 8));
  ForEachOnThreads(threads, (count + partSize - 1) / partSize,
                   [&](size_t part) { work(part * partSize, std::min(count, (part + 1) * partSize)); });
}

std::vector<int> BandEdges(int rows, int bands) {
  rows = std::max(rows, 0);
  bands = std::clamp(bands, 1, std::max(rows, 1));
  std::vector<int> edges;
  edges.reserve(size_t(bands) + 1);
  for (int band = 0; band <= bands; ++band) edges.push_back(int(int64_t(rows) * band / bands));
  return edges;
}

std::vector<int> BalancedBandEdges(int rows, int bands, double top, double unitsPerRow, const BandTimes& last) {
  const size_t timed = last.Seconds.size();
  const bool sameScale =
      unitsPerRow != 0 && std::fabs(last.UnitsPerRow - unitsPerRow) <= 1e-9 * std::fabs(unitsPerRow);
  if (!sameScale || timed == 0 || last.Edges.size() != timed + 1 || bands < 2 || rows < bands)
    return BandEdges(rows, 2 * bands);
  // The rows the view moved by since: a pan shows the rows of before shifted.
  const double moved = (last.Top - top) / unitsPerRow;
  if (!(std::fabs(moved) < rows)) return BandEdges(rows, 2 * bands);
  const auto shift = long(std::lround(moved));
  double total = 0;
  for (const double seconds : last.Seconds) total += std::max(seconds, 0.0);
  // Each row's share of its band's time; rows the bands did not show take
  // the mean, and every row at least a twentieth of it.
  const double mean = total / rows, least = mean / 20;
  std::vector<double> cost(size_t(rows), mean);
  for (size_t band = 0; band < timed; ++band) {
    const long from = last.Edges[band] + shift, to = last.Edges[band + 1] + shift;
    if (to <= from) continue;
    const double perRow = std::max(last.Seconds[band], 0.0) / double(to - from);
    for (long row = std::max(from, 0L); row < std::min(to, long(rows)); ++row) cost[size_t(row)] = perRow;
  }
  // The time of the rows above each row, and the row where each band's share of it ends.
  std::vector<double> above(size_t(rows) + 1, 0);
  for (size_t row = 0; row < cost.size(); ++row) above[row + 1] = above[row] + std::max(cost[row], least);
  if (!(above.back() > 0) || !std::isfinite(above.back())) return BandEdges(rows, 2 * bands);
  std::vector<int> edges{0};
  for (int band = 1; band < bands; ++band) {
    const double share = above.back() * band / bands;
    const auto row = int(std::lower_bound(above.begin(), above.end(), share) - above.begin());
    // Every band keeps a row at least.
    edges.push_back(std::clamp(row, edges.back() + 1, rows - (bands - band)));
  }
  edges.push_back(rows);
  return edges;
}

Box BandBox(const DrawingSurface& surface, int rows, int top, int bottom, BandMargin margin) {
  const double left = surface.ScaleLeft(), right = left + surface.ScaleWidth();
  const double rowHeight = double(surface.ScaleHeight()) / std::max(rows, 1);
  const int marginRows = margin == BandMargin::Widest ? kBandMargin : kThinLineMargin;
  const double first = surface.ScaleTop() + (top - marginRows) * rowHeight;
  const double last = surface.ScaleTop() + (bottom + marginRows) * rowHeight;
  Box box;
  box.Extend(std::fmin(left, right), -std::fmax(first, last));
  box.Extend(std::fmax(left, right), -std::fmin(first, last));
  return box;
}

void BandThreads::Run(size_t count, int threads, const std::function<void(size_t thread, size_t band)>& draw) {
  const auto wanted = size_t(std::max(threads, 1));
  if (threads_.size() != wanted) {
    Stop();
    stopping_ = false;
    threads_.reserve(wanted);
    try {
      for (size_t index = 0; index < wanted; ++index)
        threads_.emplace_back(&BandThreads::Serve, this, index, generation_.load());
    } catch (...) {  // the system starts no more threads: those it started draw
    }
    if (threads_.empty()) throw std::bad_alloc();
  }
  if (taken_.size() < count) taken_ = std::vector<std::atomic<bool>>(count);
  draw_ = &draw, count_ = count;
  for (size_t band = 0; band < count; ++band) taken_[band].store(false, std::memory_order_relaxed);
  failed_.store(false, std::memory_order_relaxed);
  failure_ = nullptr;
  pending_.store(uint32_t(threads_.size()));
  // Every thread wakes at once: behind a lock they would wake one after another.
  generation_.fetch_add(1);
  generation_.notify_all();
  for (uint32_t left; (left = pending_.load()) != 0;) pending_.wait(left);
  draw_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BandThreads::Stop() {
  stopping_ = true;
  generation_.fetch_add(1);
  generation_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void BandThreads::Serve(size_t index, uint32_t seen) {
  for (;;) {
    generation_.wait(seen);
    if (stopping_) break;
    seen = generation_.load();
    const std::function<void(size_t, size_t)>& draw = *draw_;
    const size_t threads = threads_.size();
    const auto take = [this](size_t band) { return !taken_[band].exchange(true); };
    const auto drawCaught = [&](size_t band) {
      if (failed_.load(std::memory_order_relaxed)) return;
      try {
        draw(index, band);
      } catch (...) {
        if (!failed_.exchange(true)) failure_ = std::current_exception();
      }
    };
    // A thread's own bands first, the rows it drew the last time, whose
    // glyph masks it keeps; then any a thread the system started late has
    // not taken yet.
    for (size_t band = index; band < count_; band += threads)
      if (take(band)) drawCaught(band);
    for (size_t band = 0; band < count_; ++band)
      if (take(band)) drawCaught(band);
    if (pending_.fetch_sub(1) == 1) pending_.notify_all();
  }
  finish_(index);
}

}  // namespace DXF
