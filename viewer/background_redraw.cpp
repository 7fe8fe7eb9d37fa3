#include "viewer/background_redraw.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <new>
#include <utility>

#include "raster/qt_painting.h"
#include "render/renderer.h"
#include "view/fit_view.h"

namespace DXF {

BackgroundRedraw::BackgroundRedraw(QObject* parent) : QObject(parent), thread_([this] { Run(); }) {}

BackgroundRedraw::~BackgroundRedraw() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_one();
  thread_.join();
}

void BackgroundRedraw::Request(RedrawJob job) {
  {
    const std::lock_guard lock(mutex_);
    if (!waiting_) ++unreported_;
    else toLetGo_.push_back(std::move(waiting_->Drawing));
    if (job.Underway == PictureUnderway::GiveUp) givingUp_ = true;
    waiting_ = std::move(job);
  }
  wake_.notify_one();
}

void BackgroundRedraw::LetGo(std::shared_ptr<const PreparedDrawing> drawing) {
  {
    const std::lock_guard lock(mutex_);
    toLetGo_.push_back(std::move(drawing));
  }
  wake_.notify_one();
}

void BackgroundRedraw::GiveUpUnderway() {
  const std::lock_guard lock(mutex_);
  if (waiting_) givingUp_ = true;
}

bool BackgroundRedraw::Idle() const {
  const std::lock_guard lock(mutex_);
  return unreported_ == 0;
}

void YieldToTheWindow() {
  // A nice value of the thread alone (Linux keeps one a thread), which the
  // threads it starts inherit. At 10, eight of them weigh less together than
  // the window's thread; at 5 they still held it up past 16 ms now and then.
  constexpr int kBehindTheWindow = 10;
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBehindTheWindow);
}

void BackgroundRedraw::Run() {
  YieldToTheWindow();
  for (;;) {
    RedrawJob job;
    std::vector<std::shared_ptr<const PreparedDrawing>> letGo;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_ || !toLetGo_.empty(); });
      if (stopping_) return;
      letGo.swap(toLetGo_);
      if (!waiting_) continue;  // the drawings are let go here, outside the lock
      job = std::move(*waiting_);
      waiting_.reset();
      givingUp_ = false;
    }
    letGo.clear();
    RedrawnImage picture;
    try {
      picture = Draw(job);
    } catch (const std::bad_alloc&) {
      surface_.reset();  // its image and bands back to the system; the next job makes one anew
      picture = {QImage(), job.State.Scale, job.Generation, 0, true};
    }
    job = {};  // the drawing is let go here, not when the next job comes
    {
      const std::lock_guard lock(mutex_);
      if (givingUp_.load()) {
        --unreported_;
        continue;
      }
      if (finished_) --unreported_;  // overtaken before it was shown
      finished_ = std::move(picture);
    }
    // Queued to this object's thread; dropped by Qt when this object is gone first.
    QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
  }
}

void BackgroundRedraw::Deliver() {
  std::optional<RedrawnImage> picture;
  {
    const std::lock_guard lock(mutex_);
    if (!finished_) return;
    picture.swap(finished_);
  }
  emit Drawn(*picture);
  // Counted as reported once shown, so that Idle is not true before.
  const std::lock_guard lock(mutex_);
  --unreported_;
}

RedrawnImage BackgroundRedraw::Draw(const RedrawJob& job) {
  QElapsedTimer clock;
  clock.start();
  const int width = std::max(1, job.Pixels.width()), height = std::max(1, job.Pixels.height());
  if (!surface_ || surface_->WidthPixels() != width || surface_->HeightPixels() != height)
    surface_ = std::make_unique<RasterSurface>(width, height);
  surface_->SetBackColor(ToQColor(BackgroundColor(job.State.Colors.Back)));
  surface_->SetAntialiasing(job.State.Smoothing);
  if (job.Drawing) {
    DrawView(*surface_, *job.Drawing, job.State, &givingUp_);
  } else {
    ApplyScale(*surface_, job.State.Scale);
    surface_->Cls();
    surface_->ClearPicture();
  }
  return {surface_->Image(), job.State.Scale, job.Generation, double(clock.nsecsElapsed()) / 1e6};
}

}  // namespace DXF
