#include "viewer/command_line.h"

namespace DXF {

namespace {

const QString kUsageLine = "usage: pellorin [FILE.dxf]";

QString Usage() {
  return kUsageLine +
         "\n\n"
         "Shows a 2D DXF drawing in a window: FILE when one is given, else the\n"
         "current folder's files to pick one from.\n"
         "\n"
         "  -h, --help   print this help and exit\n"
         "  --version    print the version and exit\n"
         "\n"
         "The window needs a display: run it from a desktop session, or under\n"
         "xvfb-run.\n";
}

// Whether the platform plugin `name` (before any ':' and its options) can start.
bool CanStart(const QString& name, const DisplaySettings& settings) {
  if (name == "xcb") return !settings.X11Display.isEmpty();
  if (name.startsWith("wayland")) return !settings.WaylandDisplay.isEmpty();
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  const QStringList given = arguments.mid(1);
  if (given.contains("--help") || given.contains("-h")) return {{}, {}, Usage()};
  if (given.contains("--version")) return {{}, {}, QString("pellorin %1\n").arg(PELLORIN_VERSION)};
  if (given.size() > 1)
    return {{}, QString("pellorin opens one drawing; %1 are given\n%2").arg(given.size()).arg(kUsageLine), {}};
  if (given.size() == 1 && given.at(0).startsWith('-'))
    return {{}, QString("pellorin: unknown option %1\n%2").arg(given.at(0), kUsageLine), {}};
  return {given.isEmpty() ? QString() : given.at(0), {}, {}};
}

DisplaySettings DisplaySettingsOf(const QStringList& arguments) {
  DisplaySettings settings{qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                           qEnvironmentVariable("WAYLAND_DISPLAY")};
  // Qt takes its options with one dash or two.
  for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
    if (arguments.at(i) == "-platform" || arguments.at(i) == "--platform") settings.Platform = arguments.at(i + 1);
  return settings;
}

bool CanHavePlatform(const DisplaySettings& settings) {
  // Qt tries the plugins of a list in turn; asked for none, it takes xcb, or
  // wayland in a Wayland session.
  QStringList names = settings.Platform.split(';', Qt::SkipEmptyParts);
  if (names.isEmpty()) names = {"xcb", "wayland"};
  for (const QString& entry : names)
    if (CanStart(entry.section(':', 0, 0), settings)) return true;
  return false;
}

}  // namespace DXF
