#include "viewer/file_browser.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace DXF {

std::vector<Drive> ListDrives() {
  std::vector<Drive> drives = {{QDir::homePath() + "  (home)", QDir::homePath()}};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const QString name = volume.displayName() == volume.rootPath() ? QString() : "  [" + volume.displayName() + "]";
    drives.push_back({volume.rootPath() + name, volume.rootPath()});
  }
  return drives;
}

std::vector<FolderEntry> ListFolder(const QString& folder, bool& readable) {
  const QDir current(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
  QStringList chain;
  for (QDir up = current;; ) {
    chain.prepend(up.absolutePath());
    if (up.isRoot() || !up.cdUp()) break;
  }
  std::vector<FolderEntry> entries;
  for (int depth = 0; depth < chain.size(); ++depth) {
    const QString& path = chain[depth];
    const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
    entries.push_back({name, path, depth, depth == chain.size() - 1});
  }
  readable = current.isReadable() && current.exists();
  if (!readable) return entries;
  const QStringList children =
      current.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QString& child : children)
    entries.push_back({child, current.absoluteFilePath(child), int(chain.size()), false});
  return entries;
}

QStringList ListDxfFiles(const QString& folder, bool& readable) {
  const QDir dir(folder);
  readable = dir.exists() && dir.isReadable();
  if (!readable) return {};
  // Without QDir::CaseSensitive the pattern matches FOO.DXF as well.
  return dir.entryList({"*.dxf"}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

}  // namespace DXF
