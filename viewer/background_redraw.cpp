#include "viewer/background_redraw.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <new>
#include <utility>

#include "render/renderer.h"
#include "view/fit_view.h"

namespace DXF {

// A raster surface whose drawing calls do nothing once the picture is given
// up, so that the renderer's walk through the drawing ends soon.
class BackgroundRedraw::GivingUpSurface final : public RasterSurface {
 public:
  GivingUpSurface(int width, int height, const std::atomic<bool>& givingUp)
      : RasterSurface(width, height), givingUp_(givingUp) {}

  void Line(float x1, float y1, float x2, float y2, Rgb color) override {
    if (!GivenUp()) RasterSurface::Line(x1, y1, x2, y2, color);
  }
  void Box(float x1, float y1, float x2, float y2, Rgb color) override {
    if (!GivenUp()) RasterSurface::Box(x1, y1, x2, y2, color);
  }
  void Circle(float cx, float cy, float radius, Rgb color) override {
    if (!GivenUp()) RasterSurface::Circle(cx, cy, radius, color);
  }
  void Arc(float cx, float cy, float radius, Rgb color, float start, float end) override {
    if (!GivenUp()) RasterSurface::Arc(cx, cy, radius, color, start, end);
  }
  void Polygon(std::span<const SurfacePoint> points, Rgb color) override {
    if (!GivenUp()) RasterSurface::Polygon(points, color);
  }
  void PSet(float x, float y, Rgb color) override {
    if (!GivenUp()) RasterSurface::PSet(x, y, color);
  }
  void Print(std::string_view text) override {
    if (!GivenUp()) RasterSurface::Print(text);
  }
  void DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) override {
    if (!GivenUp()) RasterSurface::DrawTextRun(text, face, frame, color);
  }
  bool GivenUp() const { return givingUp_.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& givingUp_;
};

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
      picture = {QImage(), job.View, job.Generation, 0, true};
    }
    job = {};  // the drawing is let go here, not when the next job comes
    {
      const std::lock_guard lock(mutex_);
      if (givingUp_) {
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
    surface_ = std::make_unique<GivingUpSurface>(width, height, givingUp_);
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
