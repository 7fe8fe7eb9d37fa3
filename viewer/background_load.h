#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "view/snapping.h"

namespace DXF {

// What a load in the background starts from.
enum class LoadSource {
  File,          // the file at its path, read
  DrawingShown,  // a drawing already read, prepared anew with other text settings
};

// What a load in the background hands over, whole: the drawing prepared for
// the renderer, or why there is none.
struct LoadedDrawing {
  LoadSource Source = LoadSource::File;
  QByteArray Path;  // absolute, in the file system's bytes, which need not be UTF-8
  LoadResult Result;
  std::shared_ptr<PreparedDrawing> Prepared;  // set when Result.Loaded()
  std::vector<std::string> BlockErrors;  // the failures inside blocks, as OnBlockError told them
  double ReadMs = 0;                     // reading and preparing
  int64_t Entities = 0;                  // as the status line counts them
};

// Reads drawings in threads of their own, one load current at a time. A new
// load cancels the one under way, whose end is then never reported; so does
// Cancel. Once a drawing is handed over, its thread goes on to gather its snap
// points, which follow, once a picture is shown (PictureShown) or after a
// while. The signals are emitted on the thread that owns this object.
class BackgroundLoad : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundLoad(QObject* parent = nullptr);
  // Cancels every load and waits for their threads.
  ~BackgroundLoad() override;
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  // Reads the file at the absolute `path` (the file system's bytes), its
  // texts measured and drawn by `text`; the measure is called from the
  // loading thread alone.
  void Start(const QByteArray& path, TextSettings text);
  // Prepares the model and layers of `drawing`, the file at `path`, anew
  // with `text`, as a load of that file would, but without reading it:
  // Finished hands it over with the source LoadSource::DrawingShown. Only
  // reads `drawing`, which may be shown and drawn meanwhile.
  void Reprepare(std::shared_ptr<const PreparedDrawing> drawing, const QByteArray& path, TextSettings text);
  void Cancel();
  // A picture is shown: the snap points of the drawings handed over are
  // gathered now, not while they would take a core from the first picture.
  void PictureShown();
  // A load is under way whose end will be reported.
  bool Loading() const { return current_ != nullptr; }
  // No thread works, not even for a load cancelled, and all they made is handed over.
  bool Idle() const;
  // The bytes of the current load's text parsed so far, and the text's size:
  // 0 while the file is still being read.
  int64_t BytesDone() const;
  int64_t BytesTotal() const;

 signals:
  void Finished(const std::shared_ptr<DXF::LoadedDrawing>& loaded);
  // The snap points of a drawing that Finished handed over.
  void SnapsGathered(const std::shared_ptr<const DXF::PreparedDrawing>& drawing,
                     const std::shared_ptr<const DXF::SnapGrid>& snaps);

 private:
  // Takes what the threads left in the mailbox, and reports the current load's end.
  Q_INVOKABLE void CollectFinished();

  // What one load's thread shares with this object.
  struct Task {
    std::atomic<bool> Cancel{false};
    std::atomic<int64_t> Done{0}, Total{0};
    std::atomic<bool> Ended{false};
    std::atomic<bool> PictureShown{false};
    // Wakes the thread waiting to gather the snap points, after Cancel or
    // PictureShown was set: taken and let go before the notice, so that a
    // wait that has just looked at both flags does not miss it.
    std::mutex Waking;
    std::condition_variable Woken;
    void Wake() {
      { const std::lock_guard lock(Waking); }
      Woken.notify_all();
    }
  };
  struct Worker {
    std::shared_ptr<Task> Shared;
    std::thread Thread;
  };
  void JoinEnded();
  // Runs `load` of the drawing at `path` in a thread of its own as the
  // current load, then gathers the snap points of what it prepared. Memory
  // that runs out there ends the load as one that failed.
  void Launch(LoadSource source, const QByteArray& path, std::function<LoadedDrawing(Task& task)> load);
  // What a thread hands over: a load's end, or the snap points of its drawing.
  struct Delivery {
    std::shared_ptr<Task> From;
    std::shared_ptr<LoadedDrawing> Loaded;
    std::shared_ptr<const SnapGrid> Snaps;
    std::shared_ptr<const PreparedDrawing> SnapsOf;
  };
  void Deliver(Delivery delivery);

  std::shared_ptr<Task> current_;
  std::vector<Worker> workers_;
  // Where each thread leaves what it read, for this object's thread: handed
  // over under the lock, so that the handing over is plain to a race checker.
  mutable std::mutex mailboxMutex_;
  std::vector<Delivery> mailbox_;
};

// Reads and prepares the drawing at the absolute `path` as a load in the
// background does, on the calling thread, hearing `cancel` and telling
// `parsed` the bytes of its text parsed so far (DxfReader::OnParsed).
LoadedDrawing ReadDrawing(const QByteArray& path, const TextSettings& text, const std::atomic<bool>* cancel,
                          std::function<void(int64_t parsed, int64_t total)> parsed);
// Prepares `drawing` anew with `text` as BackgroundLoad::Reprepare does, on the calling thread.
LoadedDrawing PrepareAgain(const PreparedDrawing& drawing, const QByteArray& path, const TextSettings& text);

}  // namespace DXF
