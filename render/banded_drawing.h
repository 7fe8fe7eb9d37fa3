#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "render/drawing_surface.h"
#include "render/geometry.h"

namespace DXF {

// How long the bands of a redraw took, and the view they drew: the rows
// `Edges` split (bands + 1 edges) and each band's seconds, of a view whose
// first row lies at `Top` of the surface's scale, `UnitsPerRow` of its
// units a row.
struct BandTimes {
  std::vector<int> Edges;
  std::vector<double> Seconds;
  double Top = 0, UnitsPerRow = 0;
};

// A surface whose image several threads can draw at once, each into its own
// horizontal band of rows. A band is a surface of its own (pen, current
// point, fonts) with the whole surface's scale and size, which changes only
// the pixels of its rows: a redraw run on every band, each skipping what lies
// outside its rows, gives the image one redraw on the whole surface gives.
class BandedSurface {
 public:
  virtual ~BandedSurface() = default;
  // How many threads a redraw of a drawing of `entities` entities takes; 1
  // draws on the surface itself.
  virtual int DrawThreadsFor(size_t entities) const = 0;
  // Rows of the image.
  virtual int Rows() const = 0;
  // Splits the rows at `rowEdges` (bands + 1 edges, from 0 to Rows()) into
  // bands, until CloseBands; gives how many. The surface's picture is let
  // go: each band clears its rows to the background on its thread before it
  // is drawn, as the redraw of a whole surface starts on a cleared image.
  [[nodiscard]] virtual size_t OpenBands(std::span<const int> rowEdges) = 0;
  // Runs draw(band, index) for every band open, on `threads` threads (as
  // BandThreads shares them out): a band is a surface of the thread that
  // draws it, starting with this surface's state, its rows cleared. Returns
  // when all are drawn.
  virtual void DrawBands(int threads, const std::function<void(DrawingSurface& band, size_t index)>& draw) = 0;
  // Ends the painting of the bands, so that the image is whole again.
  virtual void CloseBands() = 0;

  // What the bands of this surface's last redraw in bands took.
  BandTimes LastBandTimes;
};

// Drawings with fewer entities than this are drawn on one thread: starting
// threads would cost more than it saves.
inline constexpr size_t kFewestEntitiesForThreads = 20'000;

// Threads a redraw takes when nothing is chosen: the PELLORIN_THREADS
// environment variable when it holds a number from 1 up, else the machine's
// cores; at most 8, and 1 for a drawing of fewer than
// kFewestEntitiesForThreads entities.
int AutomaticDrawThreads(size_t entities);
// The same, at most 16, for a picture that no window's event loop waits on
// (a file written from the command line, or from the window, which waits
// for it anyway).
int UnattendedDrawThreads(size_t entities);

// `work` run on the parts [from, to) of the range [0, count), on `threads`
// threads: each part is taken by whichever thread is free.
void RunInParts(size_t count, int threads, const std::function<void(size_t from, size_t to)>& work);

// The edges of `bands` bands of near equal height over `rows` rows: bands + 1
// rising values from 0 to rows, fewer bands when there are fewer rows.
std::vector<int> BandEdges(int rows, int bands);

// The edges of `bands` bands over `rows` rows that share out between them
// the time the bands of `last` took, as it was spread over the rows they
// showed, for a view whose first row lies at `top` of the surface's scale,
// `unitsPerRow` of its units a row: each band then takes about as long,
// where bands of equal height leave threads waiting on the band of the
// densest rows. Without times of a view of the same scale, twice as many
// bands of near equal height: thread k of BandThreads draws one in the
// upper half and one in the lower, which evens out a picture denser at one end.
std::vector<int> BalancedBandEdges(int rows, int bands, double top, double unitsPerRow, const BandTimes& last);

// How far beyond its box what is drawn may reach, in rows: a thin pen's
// line by its rounding and smoothing; anything by the widest pen.
enum class BandMargin { ThinLines, Widest };

// The part of the drawing (drawing coordinates, y upwards) that the rows
// [top, bottom) of `surface` show, with a margin of rows that entities
// drawn there may reach from beyond, and the whole width of the view.
Box BandBox(const DrawingSurface& surface, int rows, int top, int bottom, BandMargin margin = BandMargin::Widest);

// Threads that draw the bands of one surface's redraws and last as long as
// it. Each draws on a surface of its own, so that what its fonts make on the
// thread (Qt's fonts are that thread's) is used there alone, from redraw to
// redraw.
class BandThreads {
 public:
  // `finish(thread)` runs on each thread (numbered from 0) before it ends.
  explicit BandThreads(std::function<void(size_t thread)> finish) : finish_(std::move(finish)) {}
  ~BandThreads() { Stop(); }
  BandThreads(const BandThreads&) = delete;
  BandThreads& operator=(const BandThreads&) = delete;
  // draw(thread, band) for the bands 0 to count - 1, on `threads` threads
  // (the calling one waits): thread k takes bands k, k + threads, ... as
  // they are free, then any band no thread has taken yet, so that the others
  // draw the bands of a thread the system starts late. Returns when all are
  // drawn. Another count of threads than the last ends those and starts
  // others; as many as the system starts draw, and with none it throws
  // std::bad_alloc. What `draw` throws on a thread (memory that ran out)
  // leaves the bands not yet taken undrawn and is thrown again here once
  // the threads are done with the run; the first thrown wins.
  void Run(size_t count, int threads, const std::function<void(size_t thread, size_t band)>& draw);

 private:
  void Stop();
  void Serve(size_t index, uint32_t seen);

  std::function<void(size_t)> finish_;
  // Set before generation_ is raised, which hands them to the threads.
  const std::function<void(size_t, size_t)>* draw_ = nullptr;
  size_t count_ = 0;
  std::vector<std::atomic<bool>> taken_;  // a band's, once a thread has taken it
  std::atomic<bool> stopping_{false};
  std::atomic<uint32_t> generation_{0};  // raised for each run, and to stop
  std::atomic<uint32_t> pending_{0};     // threads still drawing the run
  // What a band's drawing threw in the run, set by the thread that set failed_.
  std::atomic<bool> failed_{false};
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace DXF
