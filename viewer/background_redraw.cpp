#include "viewer/background_redraw.h"

#include <QElapsedTimer>
#include <utility>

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
    waiting_ = std::move(job);
  }
  wake_.notify_one();
}

bool BackgroundRedraw::Idle() const {
  const std::lock_guard lock(mutex_);
  return unreported_ == 0;
}

void BackgroundRedraw::Run() {
  for (;;) {
    RedrawJob job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_) return;
      job = std::move(*waiting_);
      waiting_.reset();
    }
    RedrawnImage picture = Draw(job);
    job = {};  // the drawing is let go here, not when the next job comes
    {
      const std::lock_guard lock(mutex_);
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
  surface_->SetBackColor(job.Back);
  surface_->SetAntialiasing(job.Smoothing);
  ApplyScale(*surface_, job.View);
  if (job.Drawing) {
    DrawDrawing(*surface_, *job.Drawing, job.Shown, job.Colors);
  } else {
    surface_->Cls();
    surface_->ClearPicture();
  }
  return {surface_->Image(), job.View, job.Generation, double(clock.nsecsElapsed()) / 1e6};
}

}  // namespace DXF
