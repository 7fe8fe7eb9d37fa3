#include "viewer/file_browser.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QStorageInfo>
#include <algorithm>
#include <cstring>

namespace DXF {

namespace {

bool EndsInDxf(const char* name, size_t length) {
  if (length < 4) return false;
  const char* end = name + length - 4;
  return end[0] == '.' && (end[1] | 0x20) == 'd' && (end[2] | 0x20) == 'x' && (end[3] | 0x20) == 'f';
}

QByteArray ChildPath(const QByteArray& folder, const char* name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The entries of an open folder, as QDir lists them: links followed, hidden
// files among the drawings but not among the folders, folders only where
// they can be read.
void ReadEntries(DIR* dir, const QByteArray& folder, int depth, const std::atomic<bool>* cancel,
                 FolderContents& contents) {
  const int dirFd = ::dirfd(dir);
  size_t seen = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (cancel && ++seen % 1024 == 0 && cancel->load(std::memory_order_relaxed)) return;
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const size_t length = std::strlen(name);
    const bool drawing = EndsInDxf(name, length);
    if (!drawing && name[0] == '.') continue;
    if (!drawing && entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    struct stat info {};
    if (::fstatat(dirFd, name, &info, 0) != 0) continue;
    const QString shown = QFile::decodeName(QByteArray(name, qsizetype(length)));
    if (S_ISDIR(info.st_mode)) {
      if (name[0] != '.' && ::faccessat(dirFd, name, R_OK, 0) == 0)
        contents.SubFolders.push_back({shown, QFile::decodeName(ChildPath(folder, name)), depth + 1, false});
    } else if (drawing && S_ISREG(info.st_mode)) {
      contents.Drawings.push_back({shown, ChildPath(folder, name), int64_t(info.st_size)});
    }
  }
}

}  // namespace

std::vector<Drive> ListDrives() {
  std::vector<Drive> drives = {{QDir::homePath() + "  (home)", QDir::homePath()}};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const QString name = volume.displayName() == volume.rootPath() ? QString() : "  [" + volume.displayName() + "]";
    drives.push_back({volume.rootPath() + name, volume.rootPath()});
  }
  return drives;
}

std::vector<FolderEntry> FolderChain(const QString& folder) {
  const QString current = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  QStringList chain;
  for (QString up = current;;) {
    chain.prepend(up);
    const QString parent = QFileInfo(up).path();
    if (parent == up || up == "/") break;
    up = parent;
  }
  std::vector<FolderEntry> entries;
  for (int depth = 0; depth < chain.size(); ++depth) {
    const QString& path = chain[depth];
    const QString name = depth == 0 ? path : QFileInfo(path).fileName();
    entries.push_back({name, path, depth, depth == chain.size() - 1});
  }
  return entries;
}

bool ListedBefore(const QString& name, const QByteArray& path, const QString& otherName, const QByteArray& otherPath) {
  const int order = name.compare(otherName, Qt::CaseInsensitive);
  if (order != 0) return order < 0;
  return path < otherPath;
}

FolderContents ReadFolderContents(const QByteArray& folder, int depth, const std::atomic<bool>* cancel) {
  FolderContents contents;
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return contents;
  contents.Readable = true;
  ReadEntries(dir, folder, depth, cancel, contents);
  ::closedir(dir);
  std::sort(contents.SubFolders.begin(), contents.SubFolders.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return ListedBefore(a.Label, QFile::encodeName(a.Path), b.Label, QFile::encodeName(b.Path));
  });
  std::sort(contents.Drawings.begin(), contents.Drawings.end(), [](const DrawingFile& a, const DrawingFile& b) {
    return ListedBefore(a.Name, a.Path, b.Name, b.Path);
  });
  return contents;
}

QString FileSizeText(int64_t bytes) {
  const QLocale locale;
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return locale.toString(qlonglong(bytes)) + " bytes";
  if (bytes < 999500) return locale.toString(double(bytes) / 1e3, 'f', 0) + " kB";
  static const char* const kLarger[] = {"MB", "GB", "TB", "PB"};
  double size = double(bytes) / 1e6;
  int unit = 0;
  for (; size >= 999.95 && unit < 3; ++unit) size /= 1000;
  return locale.toString(size, 'f', 1) + " " + kLarger[unit];
}

FolderLister::FolderLister(QObject* parent) : QObject(parent) {}

FolderLister::~FolderLister() {
  for (Worker& worker : workers_) worker.Shared->Cancel = true;
  for (Worker& worker : workers_) worker.Thread.join();
}

void FolderLister::List(const QString& folder) {
  if (current_) current_->Cancel = true;
  JoinEnded();
  auto job = std::make_shared<Job>();
  current_ = job;
  const QByteArray bytes = QFile::encodeName(folder);
  const int depth = int(FolderChain(folder).size()) - 1;
  std::thread thread([this, job, folder, bytes, depth] {
    auto contents = std::make_shared<const FolderContents>(ReadFolderContents(bytes, depth, &job->Cancel));
    // Queued to this object's thread; dropped by Qt when this object is gone first.
    if (!job->Cancel)
      QMetaObject::invokeMethod(this, [this, job, folder, contents] {
        if (job != current_) return;  // replaced
        current_.reset();
        emit Listed(folder, contents);
      }, Qt::QueuedConnection);
    job->Ended = true;
  });
  workers_.push_back({std::move(job), std::move(thread)});
}

// Threads whose listing has ended are joined at once; the others are left running to their cancel.
void FolderLister::JoinEnded() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.Shared->Ended) return false;
    worker.Thread.join();
    return true;
  });
}

}  // namespace DXF
