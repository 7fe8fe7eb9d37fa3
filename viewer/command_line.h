#pragma once

#include <QString>
#include <QStringList>

namespace DXF {

// What the viewer's command line asks for: at most one drawing to open, or
// an answer that needs no window.
struct CommandLine {
  QString File;   // empty when none is given
  QString Error;  // why the command line is refused, with the usage line; empty when it is not
  QString Reply;  // the usage (--help, -h) or the version (--version), for standard output; empty when not asked
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
// --help and --version are answered wherever they stand, before anything else
// given is judged.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

// What Qt finds a display by: the platform asked for (QT_QPA_PLATFORM, or the
// -platform option, which wins; empty for Qt's own choice, xcb or wayland)
// and the displays the environment names.
struct DisplaySettings {
  QString Platform;
  QString X11Display;      // DISPLAY
  QString WaylandDisplay;  // WAYLAND_DISPLAY
};

// The settings of this process, `arguments` its command line as given.
[[nodiscard]] DisplaySettings DisplaySettingsOf(const QStringList& arguments);

// Whether Qt can have a platform to show a window on: one that needs no
// display server (offscreen, vnc, ...), or xcb or wayland with the display
// it connects to named. Without one, Qt's plugin loader aborts the process
// instead of failing.
[[nodiscard]] bool CanHavePlatform(const DisplaySettings& settings);

}  // namespace DXF
