// pellorin [FILE]: the viewer's window, opening FILE when one is given.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "viewer/command_line.h"
#include "viewer/frm_drennic.h"

int main(int argc, char** argv) {
  QStringList given;
  for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  // Help and the version need no display; without one, Qt would abort.
  if (const DXF::CommandLine asked = DXF::ParseCommandLine(given); !asked.Reply.isEmpty()) {
    std::fputs(qPrintable(asked.Reply), stdout);
    return 0;
  }
  if (!DXF::CanHavePlatform(DXF::DisplaySettingsOf(given))) {
    std::fputs("no display: run it from a desktop session, or under xvfb-run\n", stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("Pellorin");
  // Judged again without the options Qt took for itself (-platform, -style, ...).
  const DXF::CommandLine command = DXF::ParseCommandLine(QApplication::arguments());
  if (!command.Error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(command.Error));
    return 2;
  }
  const QString& file = command.File;
  DXF::frmDrennic window(file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath());
  window.show();
  if (!file.isEmpty()) window.OpenFile(file);
  return QApplication::exec();
}
