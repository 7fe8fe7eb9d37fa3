#include "viewer/background_load.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include "dxf/drawing_model.h"
#include "viewer/background_redraw.h"

namespace DXF {

namespace {

// How long the snap points of a drawing handed over wait at most for a picture.
constexpr int kMostSnapWaitMs = 1500;

LoadResult OutOfMemoryToPrepare(const QByteArray& path) {
  return {LoadStatus::OutOfMemory, "not enough memory to prepare " + path.toStdString()};
}

// The end of a load whose thread ran out of memory outside the reading and
// the preparing, which say so themselves: made before the thread starts.
std::shared_ptr<LoadedDrawing> OutOfMemoryLoad(LoadSource source, const QByteArray& path) {
  auto loaded = std::make_shared<LoadedDrawing>();
  loaded->Source = source;
  loaded->Path = path;
  loaded->Result = OutOfMemoryToPrepare(loaded->Path);
  return loaded;
}

}  // namespace

LoadedDrawing ReadDrawing(const QByteArray& path, const TextSettings& text, const std::atomic<bool>* cancel,
                          std::function<void(int64_t parsed, int64_t total)> parsed) {
  QElapsedTimer clock;
  clock.start();
  LoadedDrawing loaded;
  loaded.Path = path;
  DxfReader reader;
  reader.OnBlockError = [&loaded](const std::string& message) { loaded.BlockErrors.push_back(message); };
  reader.OnParsed = std::move(parsed);
  reader.Cancel = cancel;
  DxfDrawing drawing;
  loaded.Result = LoadDrawing(reader, loaded.Path.toStdString(), drawing);
  // A cancel heard after the reading still ends the load: the preparing is not wasted on it.
  if (loaded.Result.Loaded() && cancel && cancel->load()) loaded.Result = {LoadStatus::Cancelled, {}};
  if (loaded.Result.Loaded()) {
    try {
      loaded.Prepared = std::make_shared<PreparedDrawing>(std::move(drawing), std::move(reader.LayerTable), text);
      loaded.Entities = CountEntities(loaded.Prepared->Model());
    } catch (const std::bad_alloc&) {
      loaded.Prepared.reset();
      loaded.Result = OutOfMemoryToPrepare(loaded.Path);
    }
  }
  loaded.ReadMs = double(clock.nsecsElapsed()) / 1e6;
  return loaded;
}

LoadedDrawing PrepareAgain(const PreparedDrawing& drawing, const QByteArray& path, const TextSettings& text) {
  QElapsedTimer clock;
  clock.start();
  LoadedDrawing loaded;
  loaded.Source = LoadSource::DrawingShown;
  loaded.Path = path;
  // The copy holds a second drawing for a while: a large one may not fit.
  try {
    loaded.Prepared = PreparedWithText(drawing, text);
    loaded.Entities = CountEntities(loaded.Prepared->Model());
  } catch (const std::bad_alloc&) {
    loaded.Prepared.reset();
    loaded.Result = OutOfMemoryToPrepare(path);
  }
  loaded.ReadMs = double(clock.nsecsElapsed()) / 1e6;
  return loaded;
}

BackgroundLoad::BackgroundLoad(QObject* parent) : QObject(parent) {}

BackgroundLoad::~BackgroundLoad() {
  for (Worker& worker : workers_) {
    worker.Shared->Cancel = true;
    worker.Shared->Wake();
  }
  for (Worker& worker : workers_) worker.Thread.join();
}

void BackgroundLoad::Start(const QByteArray& path, TextSettings text) {
  Launch(LoadSource::File, path, [path, text = std::move(text)](Task& task) {
    return ReadDrawing(path, text, &task.Cancel, [&task](int64_t parsed, int64_t total) {
      task.Done = parsed;
      task.Total = total;
    });
  });
}

void BackgroundLoad::Reprepare(std::shared_ptr<const PreparedDrawing> drawing, const QByteArray& path,
                               TextSettings text) {
  Launch(LoadSource::DrawingShown, path, [drawing = std::move(drawing), path, text = std::move(text)](Task&) {
    return PrepareAgain(*drawing, path, text);
  });
}

void BackgroundLoad::Launch(LoadSource source, const QByteArray& path, std::function<LoadedDrawing(Task& task)> load) {
  Cancel();
  JoinEnded();
  auto task = std::make_shared<Task>();
  current_ = task;
  std::thread thread([this, task, load = std::move(load), outOfMemory = OutOfMemoryLoad(source, path)]() mutable {
    YieldToTheWindow();
    std::shared_ptr<const PreparedDrawing> drawing;
    try {
      auto loaded = std::make_shared<LoadedDrawing>(load(*task));
      load = nullptr;  // nor is a drawing it started from held while the snap points are gathered
      drawing = loaded->Prepared;
      Deliver({task, std::move(loaded), nullptr, nullptr});
    } catch (const std::bad_alloc&) {
      // Once what the load held is let go, the end made ready beforehand says
      // why; where even that cannot be handed over, the load ends unreported.
      load = nullptr;
      drawing.reset();
      try {
        Deliver({task, std::move(outOfMemory), nullptr, nullptr});
      } catch (const std::bad_alloc&) {
      }
      task->Ended = true;
      return;
    }
    outOfMemory.reset();
    // Snapping is not wanted at once: neither the drawing nor its first
    // picture is kept waiting for it.
    if (drawing) {
      std::unique_lock lock(task->Waking);
      task->Woken.wait_for(lock, std::chrono::milliseconds(kMostSnapWaitMs),
                           [&task] { return task->PictureShown || task->Cancel; });
    }
    try {
      if (drawing && !task->Cancel) Deliver({task, nullptr, std::make_shared<const SnapGrid>(*drawing), drawing});
    } catch (const std::bad_alloc&) {  // clicks then take the points as they are, unsnapped
    }
    task->Ended = true;
  });
  workers_.push_back({std::move(task), std::move(thread)});
}

void BackgroundLoad::Deliver(Delivery delivery) {
  {
    const std::lock_guard lock(mailboxMutex_);
    mailbox_.push_back(std::move(delivery));
  }
  // Queued to this object's thread; dropped by Qt when this object is gone first.
  QMetaObject::invokeMethod(this, "CollectFinished", Qt::QueuedConnection);
}

void BackgroundLoad::CollectFinished() {
  std::vector<Delivery> delivered;
  {
    const std::lock_guard lock(mailboxMutex_);
    delivered.swap(mailbox_);
  }
  for (Delivery& delivery : delivered) {
    if (delivery.Snaps) {
      // The receiver knows whether the drawing is still the one shown.
      emit SnapsGathered(delivery.SnapsOf, delivery.Snaps);
      continue;
    }
    if (delivery.From != current_) continue;  // cancelled or overtaken
    current_.reset();
    emit Finished(delivery.Loaded);
  }
}

void BackgroundLoad::Cancel() {
  if (current_) {
    current_->Cancel = true;
    current_->Wake();
  }
  current_.reset();
}

void BackgroundLoad::PictureShown() {
  for (Worker& worker : workers_) {
    worker.Shared->PictureShown = true;
    worker.Shared->Wake();
  }
}

bool BackgroundLoad::Idle() const {
  const auto ended = [](const Worker& w) { return w.Shared->Ended.load(); };
  if (current_ || !std::all_of(workers_.begin(), workers_.end(), ended)) return false;
  const std::lock_guard lock(mailboxMutex_);
  return mailbox_.empty();
}

int64_t BackgroundLoad::BytesDone() const { return current_ ? current_->Done.load() : 0; }
int64_t BackgroundLoad::BytesTotal() const { return current_ ? current_->Total.load() : 0; }

// Threads whose load has ended are joined at once; the others are left running to their cancel.
void BackgroundLoad::JoinEnded() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.Shared->Ended) return false;
    worker.Thread.join();
    return true;
  });
}

}  // namespace DXF
