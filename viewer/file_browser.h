#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// What the drive, folder and file lists of the side panel show.
namespace DXF {

struct Drive {
  QString Label;  // as shown
  QString Path;   // its root folder
};
// The home folder, then every mounted volume that is ready.
std::vector<Drive> ListDrives();

struct FolderEntry {
  QString Label;
  QString Path;
  int Indent = 0;      // the folder's depth below the root
  bool Current = false;
};
// The folder's parents from the root down, then the folder itself; no
// listing of any folder.
std::vector<FolderEntry> FolderChain(const QString& folder);

// A drawing found in a folder.
struct DrawingFile {
  QString Name;     // as shown: bytes that are not UTF-8 show as replacement characters
  QByteArray Path;  // the file system's own bytes, which open it whatever they are
  int64_t Size = 0;  // in bytes
};
// The order of the lists: by name, whatever the case, then by the bytes.
bool ListedBefore(const QString& name, const QByteArray& path, const QString& otherName, const QByteArray& otherPath);

// What a folder holds that the panel lists.
struct FolderContents {
  std::vector<FolderEntry> SubFolders;  // readable and not hidden, in name order, one level below the folder
  std::vector<DrawingFile> Drawings;    // the files that match "*.dxf" in any case, in name order
  bool Readable = false;                // false when the folder could not be listed
};
// Lists `folder`, a path in the file system's bytes, whose depth below the
// root is `depth`. A set `cancel` ends the listing early, with what it found.
FolderContents ReadFolderContents(const QByteArray& folder, int depth, const std::atomic<bool>* cancel = nullptr);

// A file's size as file managers show it, in decimal units: "3 bytes",
// "512 kB", "58.0 MB", "1.2 GB", in the user's locale.
QString FileSizeText(int64_t bytes);

// Lists folders in a thread of its own, one listing current at a time: a new
// one replaces the one under way, whose end is never reported. Listed is
// emitted on the thread that owns this object.
class FolderLister : public QObject {
  Q_OBJECT

 public:
  explicit FolderLister(QObject* parent = nullptr);
  // Cancels every listing and waits for their threads.
  ~FolderLister() override;
  FolderLister(const FolderLister&) = delete;
  FolderLister& operator=(const FolderLister&) = delete;

  void List(const QString& folder);
  // No listing is under way whose end will be reported.
  bool Idle() const { return current_ == nullptr; }

 signals:
  void Listed(const QString& folder, const std::shared_ptr<const DXF::FolderContents>& contents);

 private:
  struct Job {
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Ended{false};
  };
  struct Worker {
    std::shared_ptr<Job> Shared;
    std::thread Thread;
  };
  void JoinEnded();

  std::shared_ptr<Job> current_;
  std::vector<Worker> workers_;
};

}  // namespace DXF
