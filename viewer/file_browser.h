#pragma once

#include <QString>
#include <QStringList>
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
// The folder's parents from the root down, the folder itself, then its
// sub-folders in name order. `readable` is false when the sub-folders could
// not be listed.
std::vector<FolderEntry> ListFolder(const QString& folder, bool& readable);

// The names of the files of `folder` that match "*.dxf" in any case, in name
// order. `readable` is false when the folder could not be listed.
QStringList ListDxfFiles(const QString& folder, bool& readable);

}  // namespace DXF
