// pellorin [FILE]: the viewer's window, opening FILE when one is given.

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "viewer/frm_drennic.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pellorin");
  const QStringList arguments = QApplication::arguments();
  const QString file = arguments.size() > 1 ? arguments.at(1) : QString();

  DXF::frmDrennic window(file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath());
  window.show();
  if (!file.isEmpty()) window.OpenFile(file);
  return QApplication::exec();
}
