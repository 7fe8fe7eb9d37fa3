#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "raster/raster_surface.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"
#include "view/view_state.h"

namespace DXF {

// Puts the calling thread, and the threads it starts from now on, behind the
// window's own in the system's queue: on a machine of two cores, the eight
// threads of a load or a redraw in the background would otherwise take the
// cores from the window for a slice each and hold its event loop up.
void YieldToTheWindow();

// What a job asked does to the picture under way: lets it finish (while a
// pan goes on, each picture finished fills in what the last one moved left
// bare), or has it given up, as nobody will see it.
enum class PictureUnderway { Finish, GiveUp };

// One picture of a drawing asked of the background: everything it is drawn
// with, copied, so that the window may change its own state meanwhile. The
// thread's surface draws texts in the family of each face as the canvas
// would (no family of its own, as RunFontMeasure measured them), so no font
// setting travels with the job.
struct RedrawJob {
  std::shared_ptr<const PreparedDrawing> Drawing;
  ViewState State;
  QSize Pixels;
  uint64_t Generation = 0;  // rises with every job asked
  PictureUnderway Underway = PictureUnderway::GiveUp;
};

// A finished picture: the image of the job `Generation`, at its view; or
// none, for want of memory to draw it.
struct RedrawnImage {
  QImage Image;
  UserScale View;
  uint64_t Generation = 0;
  double DrawMs = 0;
  bool OutOfMemory = false;  // Image is null
};

// Draws pictures of a drawing in a thread of its own, one at a time, into a
// raster surface of its own. A job asked while another is drawn waits, and
// is replaced by any job asked after it: the thread always draws the newest
// view next. Each finished picture is reported by Drawn on the thread that
// owns this object.
class BackgroundRedraw : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundRedraw(QObject* parent = nullptr);
  // Waits for the picture under way; a job still waiting is dropped.
  ~BackgroundRedraw() override;
  BackgroundRedraw(const BackgroundRedraw&) = delete;
  BackgroundRedraw& operator=(const BackgroundRedraw&) = delete;

  void Request(RedrawJob job);
  // The picture under way is given up when a job waits to be drawn.
  void GiveUpUnderway();
  // Has the thread let go of `drawing`, so that a large one is not freed on
  // the caller's thread.
  void LetGo(std::shared_ptr<const PreparedDrawing> drawing);
  // No job waits, none is drawn, and every picture drawn has been reported.
  bool Idle() const;

 signals:
  void Drawn(const DXF::RedrawnImage& picture);

 private:
  // Reports the picture the thread left, if it is still there.
  Q_INVOKABLE void Deliver();
  void Run();
  RedrawnImage Draw(const RedrawJob& job);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<RedrawJob> waiting_;
  std::vector<std::shared_ptr<const PreparedDrawing>> toLetGo_;
  // The picture finished last, handed over under the lock, so that the
  // handing over is plain to a race checker; a newer one replaces it.
  std::optional<RedrawnImage> finished_;
  int unreported_ = 0;  // jobs asked, not replaced, and not yet reported
  bool stopping_ = false;
  // Set to have the picture under way given up: the redraw's stop token, so
  // that it ends soon, on every band; it is not reported.
  std::atomic<bool> givingUp_{false};
  std::unique_ptr<RasterSurface> surface_;  // the thread's own, kept while the size stays
  std::thread thread_;
};

}  // namespace DXF
