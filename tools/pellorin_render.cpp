// pellorin-render FILE -o OUT [options], or --thumbnail SIZE FILE -o OUT:
// draws a DXF file fitted as the viewer fits it, without a window, to the
// type of file OUT's extension names; or --batch LIST --out-dir DIR, every
// file a list names (see kUsage).

#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dxf/loader.h"
#include "dxf/text.h"
#include "dxf/block_list.h"
#include "export/drawing_export.h"
#include "raster/qt_painting.h"
#include "render/block_alone.h"
#include "render/prepared_drawing.h"
#include "tools/render_batch.h"
#include "tools/whole_file.h"
#include "render/layout_drawing.h"
#include "view/view_scale.h"

namespace {

constexpr const char* kUsage =
    "usage: pellorin-render FILE -o OUT [--size WxH] [--layer NAME]... [--layout NAME] [--page NAME]\n"
    "                       [--landscape|--portrait]\n"
    "                       [--view XMIN,YMIN,XMAX,YMAX] [--cad-colours] [--background white|black]\n"
    "                       [--lineweights] [--drawing-fonts] [--block NAME] [--time-limit MS]\n"
    "       pellorin-render --thumbnail SIZE FILE -o OUT [--time-limit MS]\n"
    "       pellorin-render --batch LIST --out-dir DIR [--format png|jpg|svg|pdf] [--base FOLDER]\n"
    "                       [the options of FILE -o OUT but -o]\n"
    "       pellorin-render --help | --version\n"
    "\n"
    "Draws a DXF file fitted as the viewer fits it, to OUT: a .png or .jpg\n"
    "image or an .svg drawing of WxH pixels (1600x1200 unless given), or a\n"
    ".pdf file with the drawing centred on one sheet (--page A4 unless given:\n"
    "A0 to A5, B4, B5, Letter, Legal, Tabloid; its orientation follows the\n"
    "drawing unless given). --layer draws that layer alone, or with the other\n"
    "layers given so; a name the drawing has no layer of is a bad command line.\n"
    "--cad-colours draws colour numbers 1 to 255 as CAD programs do, true\n"
    "colours and BYBLOCK included, and lines dashed by the drawing's own\n"
    "linetypes; --background black draws an image on black,\n"
    "colour 7 in white (SVG and PDF stay on white).\n"
    "--lineweights draws each line in its lineweight, as on a sheet of 96 dots\n"
    "to the inch (in millimetres on the sheet of a PDF or SVG).\n"
    "--drawing-fonts draws each text in the font of its text style (the\n"
    "closest installed family; SHX fonts in one light sans-serif) instead of\n"
    "the one heavy face.\n"
    "--block draws the block NAME alone, in its own coordinates, its base\n"
    "point marked by a red cross; a name the drawing has no block of is a bad\n"
    "command line, answered with the drawing's blocks.\n"
    "--layout draws that layout sheet (by its tab's name) instead of the model\n"
    "space; a .pdf file of it takes the sheet's own paper, at 1:1, and --view is\n"
    "then in the sheet's paper units.\n"
    "--view draws that rectangle of the drawing, whole and centred, instead of\n"
    "the fitted drawing.\n"
    "--thumbnail writes a PNG picture of the whole drawing, SIZE pixels on its\n"
    "longer side, for file managers: within 900 ms or not at all.\n"
    "--time-limit gives up after MS milliseconds of wall time, leaving no file.\n"
    "--batch draws every file LIST names (one path a line; - for standard\n"
    "input) in one process, a thread for each core it may use, to DIR/REL.png\n"
    "(or the --format's extension), REL being the file's path without its\n"
    "extension below the --base FOLDER, by default below the longest folder\n"
    "that the files listed share. An output newer than its file is skipped, so\n"
    "that a batch run again goes on where it stopped. Each file drawn appears\n"
    "whole or not at all; --layer names layers each file must have, and\n"
    "--time-limit is each file's. It shows its progress and at the end the\n"
    "counts and each file that failed with the reason on standard error.\n"
    "\n"
    "Exit status: 0 written, 1 the file cannot be read or OUT written,\n"
    "2 a bad command line, 3 not done within the time limit.\n"
    "With --batch: 0 none failed, 1 some failed or DIR cannot be made, 2 a bad\n"
    "command line or LIST cannot be read, 130 stopped by Ctrl+C (SIGINT), 143\n"
    "by SIGTERM, the files under way given up and left out.\n";

constexpr int kLargestSide = 16384;
// A file manager waits about a second for a thumbnail; this leaves it time to show it.
constexpr int kThumbnailMilliseconds = 900;

struct Options {
  std::string File, Output;
  std::string BatchList, OutputFolder, Base, Format;  // --batch, --out-dir, --base, --format
  std::vector<std::string> Layers;
  std::string Block;  // --block: drawn alone; empty for the drawing
  std::optional<std::string> Layout;  // --layout
  DXF::ExportOptions Export;
  int ThumbnailSide = 0;  // 0: not a thumbnail
  int TimeLimitMs = -1;   // -1: none given
  bool Help = false;
  bool Version = false;
  bool DrawingFonts = false;
};

// The error for layer names the drawing has no layer of, which lists its
// layers; empty when it has every one.
std::string UnknownLayers(const DXF::PreparedDrawing& drawing, const std::vector<std::string>& names) {
  std::string unknown;
  for (const std::string& name : names)
    if (drawing.LayerIndex(DXF::UpperAscii(name)) < 0) unknown += (unknown.empty() ? "" : ", ") + name;
  if (unknown.empty()) return {};
  std::string layers;
  for (size_t i = 0; i < drawing.LayerCount(); ++i) layers.append(i ? ", " : "").append(drawing.LayerName(i));
  return "the drawing has no layer " + unknown + "; its layers: " + layers;
}

// The block `name` (in any case) of `whole` prepared alone into `alone`;
// the error text, which lists the named blocks, when the drawing has none
// of that name.
std::string PrepareBlockAlone(const DXF::PreparedDrawing& whole, const std::string& name,
                              std::optional<DXF::PreparedDrawing>& alone) {
  const int k = whole.FindBlock(DXF::NameFromValue(name));
  if (k < 0) {
    std::string blocks;
    for (const DXF::BlockSummary& block : DXF::ListBlocks(whole.Model()))
      blocks.append(blocks.empty() ? "" : ", ").append(block.Name);
    return "the drawing has no block " + name + "; its blocks: " + (blocks.empty() ? "(none)" : blocks);
  }
  alone.emplace(DXF::BlockAloneDrawing(whole, size_t(k)), whole.Layers(), whole.Text());
  return {};
}

// The error for a layout name the drawing has none of, which lists its
// layouts; empty when it has it, whose index `index` is then.
std::string FindLayoutNamed(const DXF::PreparedDrawing& drawing, const std::string& name, std::optional<size_t>& index) {
  index = DXF::FindLayout(drawing.Model(), name);
  if (index) return {};
  std::string layouts;
  for (const DXF::DxfLayout& layout : drawing.Model().Layouts) layouts.append(layouts.empty() ? "" : ", ").append(layout.Name);
  return "the drawing has no layout " + name + (layouts.empty() ? "; it has none" : "; its layouts: " + layouts);
}

// The whole of `text` as a decimal number.
bool ReadWholeNumber(std::string_view text, int& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

bool InSideRange(int pixels) { return pixels >= 1 && pixels <= kLargestSide; }

// An error text for a bad size; empty when it was read.
std::string ReadSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  int w = 0, h = 0;
  const std::string quoted = "--size " + std::string(text);
  if (x == std::string_view::npos || !ReadWholeNumber(text.substr(0, x), w) || !ReadWholeNumber(text.substr(x + 1), h))
    return quoted + ": give it as WIDTHxHEIGHT, such as 1600x1200";
  if (!InSideRange(w) || !InSideRange(h))
    return quoted + ": width and height must be between 1 and " + std::to_string(kLargestSide);
  width = w, height = h;
  return {};
}

std::string ReadThumbnailSide(std::string_view text, int& side) {
  int number = 0;
  if (!ReadWholeNumber(text, number) || !InSideRange(number))
    return "--thumbnail " + std::string(text) + ": size must be between 1 and " + std::to_string(kLargestSide);
  side = number;
  return {};
}

std::string ReadTimeLimit(std::string_view text, int& milliseconds) {
  if (!ReadWholeNumber(text, milliseconds) || milliseconds < 0)
    return "--time-limit " + std::string(text) + ": give it in whole milliseconds";
  return {};
}

std::string ReadBackground(std::string_view text, DXF::Background& back) {
  if (text == "white") back = DXF::Background::White;
  else if (text == "black") back = DXF::Background::Black;
  else return "--background " + std::string(text) + ": use white or black";
  return {};
}

// Four finite numbers apart from commas, the minimum corner before the maximum.
std::string ReadView(std::string_view text, std::optional<DXF::Box>& view) {
  const std::string quoted = "--view " + std::string(text);
  double numbers[4] = {};
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (size_t k = 0; k < 4; ++k) {
    if (k > 0 && (at == end || *at++ != ','))
      return quoted + ": give it as XMIN,YMIN,XMAX,YMAX, such as 0,0,100,50";
    const auto [next, error] = std::from_chars(at, end, numbers[k]);
    if (error != std::errc() || !std::isfinite(numbers[k]))
      return quoted + ": give it as XMIN,YMIN,XMAX,YMAX, four finite numbers such as 0,0,100,50";
    at = next;
  }
  if (at != end) return quoted + ": give it as XMIN,YMIN,XMAX,YMAX, four numbers and no more";
  if (!(numbers[0] < numbers[2])) return quoted + ": XMIN must be less than XMAX";
  if (!(numbers[1] < numbers[3])) return quoted + ": YMIN must be less than YMAX";
  DXF::Box box;
  box.Extend(numbers[0], numbers[1]);
  box.Extend(numbers[2], numbers[3]);
  view = box;
  return {};
}

std::string ReadPage(std::string_view text, QPageSize::PageSizeId& page) {
  const auto named = DXF::PageSizeNamed(text);
  if (!named) return "--page " + std::string(text) + ": use " + DXF::KnownPageNames();
  page = *named;
  return {};
}

// The error text for a bad command line; empty when it was read.
std::string ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool takesValue = argument == "-o" || argument == "--output" || argument == "--layer" ||
                            argument == "--size" || argument == "--page" || argument == "--thumbnail" ||
                            argument == "--time-limit" || argument == "--background" || argument == "--view" ||
                            argument == "--batch" || argument == "--out-dir" || argument == "--base" ||
                            argument == "--format" || argument == "--block" || argument == "--layout";
    if (takesValue && i + 1 >= argc) return std::string(argument) + " needs a value";
    std::string error;
    if (argument == "--help" || argument == "-h")
      options.Help = true;
    else if (argument == "--version")
      options.Version = true;
    else if (argument == "-o" || argument == "--output")
      options.Output = argv[++i];
    else if (argument == "--batch")
      options.BatchList = argv[++i];
    else if (argument == "--out-dir")
      options.OutputFolder = argv[++i];
    else if (argument == "--base")
      options.Base = argv[++i];
    else if (argument == "--format")
      options.Format = argv[++i];
    else if (argument == "--layout")
      options.Layout = argv[++i];
    else if (argument == "--layer")
      options.Layers.emplace_back(argv[++i]);
    else if (argument == "--block")
      options.Block = argv[++i];
    else if (argument == "--size")
      error = ReadSize(argv[++i], options.Export.Width, options.Export.Height);
    else if (argument == "--page")
      error = ReadPage(argv[++i], options.Export.Page);
    else if (argument == "--thumbnail")
      error = ReadThumbnailSide(argv[++i], options.ThumbnailSide);
    else if (argument == "--time-limit")
      error = ReadTimeLimit(argv[++i], options.TimeLimitMs);
    else if (argument == "--background")
      error = ReadBackground(argv[++i], options.Export.State.Colors.Back);
    else if (argument == "--cad-colours")
      options.Export.State.Colors.Scheme = DXF::ColorScheme::Cad;
    else if (argument == "--lineweights")
      options.Export.State.Colors.Lineweights = true;
    else if (argument == "--drawing-fonts")
      options.DrawingFonts = true;
    else if (argument == "--view")
      error = ReadView(argv[++i], options.Export.View);
    else if (argument == "--landscape")
      options.Export.Orientation = DXF::PageOrientation::Landscape;
    else if (argument == "--portrait")
      options.Export.Orientation = DXF::PageOrientation::Portrait;
    else if (argument.starts_with("-"))
      return "unknown option " + std::string(argument);
    else if (!options.File.empty())
      return "one file at a time: " + options.File + " and " + std::string(argument);
    else
      options.File = argument;
    if (!error.empty()) return error;
  }
  return {};
}

// The batch the options ask for; the error text for a bad command line, or empty.
std::string ReadBatch(const Options& options, DXF::BatchOptions& batch) {
  if (!options.Block.empty() && options.Layout) return "--block draws a block alone, not a --layout";
  if (options.BatchList.empty()) {
    for (const auto& [given, name] : {std::pair{&options.OutputFolder, "--out-dir"}, {&options.Base, "--base"},
                                      {&options.Format, "--format"}})
      if (!given->empty()) return std::string(name) + " is for --batch";
    return {};
  }
  if (!options.File.empty()) return "--batch draws the files its list names, not " + options.File;
  if (!options.Block.empty()) return "--block draws a block of one file, not a --batch";
  if (!options.Output.empty()) return "--batch writes into --out-dir, not -o";
  if (options.ThumbnailSide > 0) return "--thumbnail writes one file, not a --batch";
  if (options.Layout) return "--layout draws a sheet of one file, not of a --batch";
  if (options.OutputFolder.empty()) return "--batch needs --out-dir DIR";
  const auto type = DXF::ExportTypeOf("." + (options.Format.empty() ? std::string("png") : options.Format));
  if (!type) return "--format " + options.Format + ": use png, jpg, svg or pdf";
  batch = {options.BatchList, options.OutputFolder, options.Base, *type, options.Export, options.Layers,
           options.DrawingFonts, options.TimeLimitMs};
  return {};
}

// Drawing offscreen needs no runtime folder, yet the start of a
// QGuiApplication looks into one and warns when XDG_RUNTIME_DIR is not set, as
// it is not for a tool run from a script or a build. That one warning is
// dropped; every other message goes where it went.
QtMessageHandler forwardMessage = nullptr;

void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  forwardMessage(type, context, message);
}

// " for a W × H image" where an image of the options' size was asked; empty
// for a drawing, whose size takes no memory, and for a thumbnail, whose is small.
std::string ImageSizeWords(DXF::ExportType type, const Options& options) {
  if (options.ThumbnailSide > 0 || (type != DXF::ExportType::Png && type != DXF::ExportType::Jpeg)) return {};
  return " for a " + std::to_string(options.Export.Width) + " \u00D7 " + std::to_string(options.Export.Height) +
         " image";
}

// What a QGuiApplication drawing without a window needs before it starts.
void PrepareOffscreenQt() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  forwardMessage = qInstallMessageHandler(DropRuntimeFolderWarning);
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ends the process with status 3 when the work is not finished within its
// time limit of wall time, whatever it is doing (reading a huge file, drawing
// a hostile one), and removes the file it was writing.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds budget)
      : watch_([this, until = std::chrono::steady_clock::now() + budget] { Watch(until); }) {}
  ~Deadline() {
    Finish();
    watch_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  void Writing(const std::string& partialFile) {
    const std::lock_guard lock(mutex_);
    partialFile_ = partialFile;
  }
  // From here on the deadline no longer ends the process.
  void Finish() {
    const std::lock_guard lock(mutex_);
    finished_ = true;
    woken_.notify_one();
  }

 private:
  void Watch(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    if (woken_.wait_until(lock, until, [this] { return finished_; })) return;
    if (!partialFile_.empty()) ::unlink(partialFile_.c_str());
    std::fputs("pellorin-render: not done within the time limit\n", stderr);
    std::_Exit(3);
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::string partialFile_;
  bool finished_ = false;
  std::thread watch_;  // last: it starts once the state above is there
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::string error = ParseOptions(argc, argv, options); !error.empty()) {
    std::fprintf(stderr, "pellorin-render: %s\n", error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.Version) {
    std::puts("pellorin-render " PELLORIN_VERSION);
    return 0;
  }
  DXF::BatchOptions batch;
  if (const std::string error = ReadBatch(options, batch); !error.empty()) {
    std::fprintf(stderr, "pellorin-render: %s\n", error.c_str());
    return 2;
  }
  if (batch.List.empty() && (options.File.empty() || options.Output.empty())) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.Export.View && !DXF::ViewScale(*options.Export.View, options.Export.Width, options.Export.Height)) {
    std::fputs("pellorin-render: --view: the rectangle is too large or too small to be drawn\n", stderr);
    return 2;
  }
  if (!batch.List.empty()) {
    PrepareOffscreenQt();
    QGuiApplication application(argc, argv);
    return DXF::RunBatch(batch);
  }
  const bool thumbnail = options.ThumbnailSide > 0;
  // A thumbnail is PNG whatever its name: file managers give names of their own.
  const auto type = thumbnail ? DXF::ExportType::Png : DXF::ExportTypeOf(options.Output);
  if (!type) {
    const std::string extension = std::filesystem::path(options.Output).extension().string();
    std::fprintf(stderr, "pellorin-render: unknown output type %s: use %s\n",
                 extension.empty() ? "(no extension)" : extension.c_str(), DXF::ExportExtensionsList().c_str());
    return 2;
  }
  const int timeLimitMs = options.TimeLimitMs >= 0 ? options.TimeLimitMs : thumbnail ? kThumbnailMilliseconds : -1;
  std::optional<Deadline> deadline;
  if (timeLimitMs >= 0) deadline.emplace(std::chrono::milliseconds(timeLimitMs));
  PrepareOffscreenQt();
  QGuiApplication application(argc, argv);

  // Qt reads the system's font settings and caches at the first font it
  // realises, which every thread drawing the first texts waits for: they
  // are read while the file loads.
  DXF::TextSettings text = DXF::SurfaceTextSettings(options.DrawingFonts);
  std::thread fontsRead([&text] {
    try {
      (void)text.Measure("A", DXF::TextFace{});
      (void)text.PrintWidth("A");
    } catch (const std::bad_alloc&) {  // the drawing's preparing finds the memory short too, and says so
    }
  });
  DXF::DxfReader reader;
  DXF::DxfDrawing drawing;
  const auto loadStart = std::chrono::steady_clock::now();
  const DXF::LoadResult result = DXF::LoadDrawing(reader, options.File, drawing);
  const double loadMs = MillisecondsSince(loadStart);
  fontsRead.join();
  if (!result.Loaded()) {
    std::fprintf(stderr, "pellorin-render: %s\n", result.Message.c_str());
    return 1;
  }
  for (const auto& problem : drawing.Problems)
    std::fprintf(stderr, "line %lld: %s\n", static_cast<long long>(problem.Line), problem.Message.c_str());

  const auto drawStart = std::chrono::steady_clock::now();
  std::optional<DXF::PreparedDrawing> preparing;
  try {
    preparing.emplace(std::move(drawing), std::move(reader.LayerTable), std::move(text));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "pellorin-render: not enough memory to prepare %s\n", options.File.c_str());
    return 1;
  }
  std::optional<DXF::PreparedDrawing> blockAlone;
  if (!options.Block.empty()) {
    std::string unknown;
    try {
      unknown = PrepareBlockAlone(*preparing, options.Block, blockAlone);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "pellorin-render: not enough memory to prepare the block %s\n", options.Block.c_str());
      return 1;
    }
    if (!unknown.empty()) {
      std::fprintf(stderr, "pellorin-render: %s\n", unknown.c_str());
      return 2;
    }
  }
  const DXF::PreparedDrawing& prepared = blockAlone ? *blockAlone : *preparing;
  if (const std::string unknown = UnknownLayers(prepared, options.Layers); !unknown.empty()) {
    std::fprintf(stderr, "pellorin-render: %s\n", unknown.c_str());
    return 2;
  }
  if (options.Layout) {
    if (const std::string unknown = FindLayoutNamed(prepared, *options.Layout, options.Export.State.Layout); !unknown.empty()) {
      std::fprintf(stderr, "pellorin-render: %s\n", unknown.c_str());
      return 2;
    }
    if (thumbnail) options.Export.State.Layout.reset();
  }
  if (!options.Layers.empty()) options.Export.State.Layers = DXF::LayersNamed(prepared, options.Layers);
  if (thumbnail && !DXF::CanThumbnail(prepared)) {
    std::fprintf(stderr, "pellorin-render: %s has nothing to draw\n", options.File.c_str());
    return 1;
  }
  // The deadline learns the partial file's name before it exists, so that
  // nothing is left wherever it strikes.
  const auto watch = [&deadline](const std::string& partial) {
    if (!deadline) return;
    if (partial.empty()) deadline->Finish();
    else deadline->Writing(partial);
  };
  bool outOfMemory = false;
  const auto write = [&](const std::string& path) {
    try {
      return thumbnail ? DXF::WriteThumbnail(prepared, options.ThumbnailSide, path, options.Export.State.Colors)
                       : DXF::ExportDrawing(prepared, *type, path, options.Export);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      return false;
    }
  };
  const std::string failure = DXF::WriteWhole(options.Output, DXF::PartialFileBeside(options.Output), write, watch);
  const double drawMs = MillisecondsSince(drawStart);
  if (outOfMemory) {
    std::fprintf(stderr, "pellorin-render: not enough memory to export %s%s\n", options.File.c_str(),
                 ImageSizeWords(*type, options).c_str());
    return 1;
  }
  std::fprintf(stderr, "loaded in %.0f ms, drawn in %.0f ms\n", loadMs, drawMs);
  if (!failure.empty()) {
    std::fprintf(stderr, "pellorin-render: cannot write %s: %s\n", options.Output.c_str(), failure.c_str());
    return 1;
  }
  // The system takes back the drawing's memory at once; freeing its
  // entities one by one would add a twentieth to the time of a large file.
  std::fflush(stdout);
  std::_Exit(0);
}
