// Feeds arbitrary bytes to the whole reading path and draws what was read,
// fitted as the window fits it, on a recording surface, and on a small
// raster surface on one thread and in bands on three, whose images must be
// the same, pixel for pixel. Each input is read on one thread and again in
// parts on several, which must read the same, and prepared on one thread and
// again in parts on three, which must work out the same. A share of the
// inputs instead runs out of memory at an allocation the input chooses, and
// must end cleanly wherever that is. Another share is written as two files
// side by side, the first part of the input referring to the rest, and
// drawn with its external references; each input's first named block is
// also drawn alone.

#include <stdlib.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "dxf/block_list.h"
#include "dxf/image_objects.h"
#include "dxf/loader.h"
#include "raster/qt_painting.h"
#include "raster/raster_surface.h"
#include "render/block_alone.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/layout_drawing.h"
#include "render/renderer.h"
#include "render/stroke_font.h"
#include "tests/drawing_dump.h"
#include "tests/failing_allocation.h"
#include "tests/fontconfig_start.h"
#include "view/fit_view.h"
#include "view/sheet_scale.h"
#include "view/snapping.h"
#include "view/view_scale.h"
#include "view/entity_pick.h"
#include "view/entity_properties.h"
#include "view/text_search.h"

namespace {

// The folder the drawings are taken to lie in, made once per run and holding
// two image files: "seed.png", a real picture of 8 x 6 pixels that images
// naming it paint, and "broken.png", which only its name makes an image.
// Image files are looked up there by their names alone, so that the fuzzer
// never reaches any other file of the machine; so are the files of external
// references, which may also name "folder.dxf", a folder, and "pipe.dxf", a
// FIFO, both refused, and the two drawings of ReadAsReferringFiles.
class ImageFolder {
 public:
  ImageFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellorin-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(30 * x, 40 * y, (x + y) % 2 ? 255 : 0));
    picture.save(QString::fromStdString((folder_ / "seed.png").string()), "PNG");
    std::ofstream(folder_ / "broken.png") << "an image file, as far as its lookup can tell";
    std::error_code ignored;
    std::filesystem::create_directory(folder_ / "folder.dxf", ignored);
    (void)::mkfifo((folder_ / "pipe.dxf").c_str(), 0600);
  }
  ~ImageFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  ImageFolder(const ImageFolder&) = delete;
  ImageFolder& operator=(const ImageFolder&) = delete;

  std::string DrawingPath() const { return PathOf("fuzz.dxf"); }
  // The path of the file `name` in the folder; empty when there is no folder.
  std::string PathOf(const char* name) const { return folder_.empty() ? std::string() : (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

bool NamesImages(std::string_view bytes) {
  const std::string_view keyword = "IMAGEDEF";
  for (size_t at = bytes.find_first_of("Ii"); at != std::string_view::npos; at = bytes.find_first_of("Ii", at + 1)) {
    if (bytes.size() - at < keyword.size()) return false;
    size_t k = 0;
    while (k < keyword.size() && (bytes[at + k] & ~0x20) == keyword[k]) ++k;
    if (k == keyword.size()) return true;
  }
  return false;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace

namespace {

constexpr size_t kMostCallsCompared = 100'000;

// The drawing fitted to a small picture on `threads` threads, drawn
// `redraws` times: a redraw in bands after the first splits the rows by the
// times of the one before.
QImage DrawnOnRaster(const DXF::PreparedDrawing& prepared, int threads, int redraws = 1) {
  DXF::RasterSurface surface(96, 72);
  surface.SetDrawThreads(threads);
  DXF::FitToExtents(surface, prepared);
  for (int redraw = 0; redraw < redraws; ++redraw)
    DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::White, true});
  return surface.Image().copy();
}

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool SameBox(const DXF::Box& a, const DXF::Box& b) {
  return SameNumber(a.MinX, b.MinX) && SameNumber(a.MinY, b.MinY) && SameNumber(a.MaxX, b.MaxX) &&
         SameNumber(a.MaxY, b.MaxY);
}

// Whether `outer` holds `inner`, sides that are not numbers aside.
bool Holds(const DXF::Box& outer, const DXF::Box& inner) {
  return !(outer.MinX > inner.MinX) && !(outer.MinY > inner.MinY) && !(outer.MaxX < inner.MaxX) &&
         !(outer.MaxY < inner.MaxY);
}

// Whether two preparings of one drawing worked out the same facts, layers,
// extents and grid.
bool SamePreparing(const DXF::PreparedDrawing& one, const DXF::PreparedDrawing& other) {
  const size_t count = one.Model().Entities.size();
  if (other.Model().Entities.size() != count || one.LayerCount() != other.LayerCount() ||
      one.LongestTextLine() != other.LongestTextLine() || !SameBox(one.Extents(), other.Extents()))
    return false;
  for (size_t k = 0; k < one.LayerCount(); ++k)
    if (one.LayerName(k) != other.LayerName(k)) return false;
  for (size_t i = 0; i < count; ++i) {
    const DXF::EntityFacts &a = one.Facts(i), &b = other.Facts(i);
    if (!SameBox(a.Bounds, b.Bounds) || a.Layer != b.Layer || !(a.Color == b.Color) || a.Block != b.Block ||
        a.ColorNumber7 != b.ColorNumber7 || a.ColorOfInsertion != b.ColorOfInsertion || a.OwnPlane != b.OwnPlane ||
        a.TextBytes != b.TextBytes || a.InsertionLayer != b.InsertionLayer || !(a.Cad.Color == b.Cad.Color) ||
        a.Cad.Source != b.Cad.Source || a.Cad.Style != b.Cad.Style ||
        a.Cad.StyleFromInsertion != b.Cad.StyleFromInsertion || a.Cad.Linetype != b.Cad.Linetype)
      return false;
  }
  if (one.Grid().DrawnAnywhere() != other.Grid().DrawnAnywhere()) return false;
  // A view of each quarter of the extents, and one about its middle.
  const DXF::Box& e = one.Extents();
  const double midX = (e.MinX + e.MaxX) / 2, midY = (e.MinY + e.MaxY) / 2;
  for (const DXF::Box& view : {DXF::Box{e.MinX, e.MinY, midX, midY}, DXF::Box{midX, midY, e.MaxX, e.MaxY},
                               DXF::Box{e.MinX, midY, midX, e.MaxY}, DXF::Box{midX, e.MinY, e.MaxX, midY},
                               DXF::Box{(e.MinX + midX) / 2, (e.MinY + midY) / 2, (midX + e.MaxX) / 2,
                                        (midY + e.MaxY) / 2}}) {
    std::vector<uint32_t> a, b;
    if (one.Grid().Candidates(view, a) != other.Grid().Candidates(view, b) || a != b) return false;
  }
  return true;
}

}  // namespace

// fontconfig keeps what it reads of its configuration and of the fonts Qt
// asks it about (a first look at a script's fallback fonts, say) for the
// whole process, out of the leak checker's sight; its own frames are all the
// leak checker sees of it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts need an application; the offscreen one needs no display. It is
  // never destroyed: at the process's end Qt's own globals may be gone first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  alignas(QGuiApplication) static unsigned char application[sizeof(QGuiApplication)];
  new (application) QGuiApplication(*argc, *argv);
  fixture::StartFontconfigUnwatched();
  return 0;
}

namespace {

// One input in this many runs out of memory instead of being compared.
constexpr uint64_t kShareRunningOut = 8;

// FNV-1a of the input: the allocation it fails, the same at every replay.
uint64_t HashOf(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char byte : bytes) hash = (hash ^ uint8_t(byte)) * 0x100000001b3u;
  return hash;
}

// The input read, prepared and drawn in parts and in bands, its snap points
// gathered, while the allocation numbered `fail` throws: each stage either
// ends well or says the memory ran out, and a failed load leaves nothing of
// the drawing.
void RunOutOfMemoryAt(std::string_view bytes, size_t fail) {
  fixture::StartCountingAllocations(fail);
  DXF::DxfReader reader;
  reader.Threads = 3;
  DXF::DxfDrawing drawing;
  DXF::LoadResult result = DXF::LoadDrawingFromBytes(reader, bytes, "fuzz.dxf", drawing);
  if (result.Status == DXF::LoadStatus::OutOfMemory) {
    fixture::StopCountingAllocations();
    if (result.Message != "not enough memory to read fuzz.dxf" || drawing.Entities.size() != 1 ||
        !drawing.Entities[0].Kind.empty() || drawing.Blocks.size() != 1 || !reader.LayerTable.empty()) {
      std::fprintf(stderr, "out of memory at allocation %zu, the load did not end cleanly\n", fail);
      __builtin_trap();
    }
    return;
  }
  try {
    const DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable), {}, 3);
    DXF::RasterSurface surface(96, 72);
    surface.SetDrawThreads(3);
    DXF::FitToExtents(surface, prepared);
    DXF::DrawDrawing(surface, prepared, "");
    const DXF::SnapGrid snaps(prepared);
    (void)DXF::TextIndex(prepared).Find("a");
  } catch (const std::bad_alloc&) {
  }
  fixture::StopCountingAllocations();
}

// One input in this many is also read as two files, one referring to the
// other, and every one that names "xref", as the seeds of references do.
constexpr uint64_t kShareReferring = 4;

void DrawFitted(const DXF::PreparedDrawing& prepared) {
  DXF::RecordingSurface surface(200, 150);
  surface.KeepAtMost = 1000;
  DXF::FitToExtents(surface, prepared);
  DXF::DrawDrawing(surface, prepared, "");
}

// The input cut after its first "EOF" (or in two halves) into "host.dxf"
// and "xref.dxf", which the seeds and the dictionary name, also as
// "xref.dwg"; the host read with its references, found by name in the
// folder alone, prepared and drawn.
void ReadAsReferringFiles(std::string_view bytes, const ImageFolder& folder) {
  const std::string host = folder.PathOf("host.dxf"), reference = folder.PathOf("xref.dxf");
  if (host.empty()) return;
  const size_t end = bytes.find("EOF");
  const size_t cut = end == std::string_view::npos ? bytes.size() / 2 : end + 3;
  if (!WriteFile(host, bytes.substr(0, cut)) || !WriteFile(reference, bytes.substr(cut))) return;
  DXF::DxfReader reader;
  reader.Threads = 1 + static_cast<int>(bytes.size() % 3);
  reader.References = DXF::ReferenceSearch::BesideOnly;
  DXF::DxfDrawing drawing;
  if (!DXF::LoadDrawing(reader, host, drawing).Loaded()) return;
  const DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  DrawFitted(prepared);
}

// The first named block, if any, drawn alone with its base point.
void DrawFirstBlockAlone(const DXF::PreparedDrawing& prepared) {
  const std::vector<DXF::BlockSummary> blocks = DXF::ListBlocks(prepared.Model());
  if (blocks.empty()) return;
  const DXF::PreparedDrawing alone(DXF::BlockAloneDrawing(prepared, blocks.front().Index), prepared.Layers(),
                                   prepared.Text());
  DrawFitted(alone);
}

// The texts of the drawing searched for a word of its first text, for a
// piece of the input and for nothing: each place found shows a text that
// holds every word, in the order of the drawing, the count at least what is kept.
void FindTexts(const DXF::PreparedDrawing& drawing, std::string_view bytes) {
  const DXF::TextIndex index(drawing);
  std::string first = index.TextCount() > 0 ? std::string(index.TextOf(0)) : std::string();
  first = first.substr(first.size() / 3, 8);
  for (const std::string_view query : {std::string_view(first), bytes.substr(bytes.size() / 2, 3),
                                       std::string_view(), std::string_view(" \n")}) {
    const DXF::TextMatches matches = index.Find(query);
    const std::string folded = DXF::FoldCase(query);
    const bool wordless = folded.find_first_not_of(" \t\r\n") == std::string::npos;
    if (matches.Places.size() > DXF::TextMatches::kMostKept || matches.Total < matches.Places.size() ||
        (wordless && matches.Total > 0) || !std::is_sorted(matches.Places.begin(), matches.Places.end())) {
      std::fprintf(stderr, "a search found places it should not, or lost their order\n");
      __builtin_trap();
    }
    for (const uint32_t p : matches.Places) {
      const std::string text = DXF::FoldCase(index.TextOf(index.Places()[p].Text));
      if (folded.find_first_of(" \t\r\n") == std::string::npos && text.find(folded) == std::string::npos) {
        std::fprintf(stderr, "a search found a text that does not hold the word\n");
        __builtin_trap();
      }
    }
  }
}

// Clicks at the drawing's corners, centre and a text found, as the fitted
// view shows them: a pick lies within its reach, in a list of the drawing,
// and its Properties and any area it encloses are told.
void PickAround(const DXF::PreparedDrawing& drawing, const DXF::RecordingSurface& surface) {
  const DXF::ShownLayers all = drawing.AllLayers();
  const DXF::PickView view{DXF::ScaleOf(surface), surface.WidthPixels(), surface.HeightPixels(), &all};
  const DXF::Box& box = drawing.Extents();
  const double reach = 5 * double(surface.ScaleWidth()) / std::max(surface.WidthPixels(), 1);
  for (const DXF::Point at : {DXF::Point{box.MinX, box.MinY}, DXF::Point{box.MaxX, box.MaxY},
                              DXF::Point{(box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2}}) {
    const std::optional<DXF::PickedEntity> picked = DXF::PickEntity(drawing, at, reach, view);
    if (!picked) continue;
    if (!(picked->Distance <= reach) || picked->Index >= picked->List->size()) {
      std::fprintf(stderr, "a pick lies beyond its reach or outside its list\n");
      __builtin_trap();
    }
    (void)DXF::DescribePick(drawing, *picked);
    (void)DXF::PickedArea(drawing, *picked);
  }
}

}  // namespace

// The input read as the text of a Hershey font: where it is one, a line of
// its glyphs, and of characters it lacks, drawn by it.
void DrawAsStrokeFont(std::string_view bytes) {
  const std::optional<DXF::StrokeFont> font = DXF::StrokeFont::Parse(bytes);
  if (!font) return;
  DXF::RecordingSurface surface(400, 300);
  surface.KeepAtMost = 1000;
  size_t unstroked = 0;
  DXF::DrawStrokedText(surface, *font, "Hello, ~ \xC2\xB0 \x7F!", {10, 200, 20, 0, 5, -20}, {}, {},
                       [&](std::string_view run, double) {
                         unstroked += run.size();
                         return 0.5;
                       });
  // The degree sign and DEL are no glyphs of any .jhf font.
  if (unstroked < 3) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DrawAsStrokeFont(bytes);
  if (const uint64_t hash = HashOf(bytes); hash % kShareRunningOut == 0) {
    // Most inputs take a few thousand allocations; larger ones, more.
    RunOutOfMemoryAt(bytes, 1 + size_t((hash / kShareRunningOut) % (2000 + 8 * size)));
    return 0;
  }
  DXF::DxfReader alone;
  alone.Threads = 1;
  DXF::DxfDrawing readAlone;
  const DXF::LoadResult resultAlone = DXF::LoadDrawingFromBytes(alone, bytes, "fuzz.dxf", readAlone);
  // First bytes that refuse a file refuse it whatever follows them: these, too.
  if (DXF::HeadRefusesDxf(bytes) && resultAlone.Status != DXF::LoadStatus::NotDxf &&
      resultAlone.Status != DXF::LoadStatus::Empty) {
    std::fprintf(stderr, "its first bytes refuse the input, which reads as a drawing\n");
    __builtin_trap();
  }
  DXF::DxfReader reader;
  reader.Threads = 2 + static_cast<int>(size % 7);
  DXF::DxfDrawing drawing;
  const DXF::LoadResult result = DXF::LoadDrawingFromBytes(reader, bytes, "fuzz.dxf", drawing);
  if (result.Status != resultAlone.Status || result.Message != resultAlone.Message ||
      fixture::DumpDrawing(drawing, reader.LayerTable) != fixture::DumpDrawing(readAlone, alone.LayerTable)) {
    std::fprintf(stderr, "read in parts on %d threads, the input reads otherwise than on one\n", reader.Threads);
    __builtin_trap();
  }
  static const ImageFolder images;
  const std::string drawingPath = images.DrawingPath();
  // From a file too, read in pieces side by side, on one thread and on several:
  // the same drawing as from its bytes. Not a file with images, whose lookup
  // would take the paths it names as they stand.
  if (!drawingPath.empty() && !NamesImages(bytes) && WriteFile(drawingPath, bytes)) {
    for (const int threads : {1, reader.Threads}) {
      DXF::DxfReader fromFile;
      fromFile.Threads = threads;
      fromFile.References = DXF::ReferenceSearch::None;  // as the bytes are read
      // The parsing told grows, within the text, to its end once the drawing is read.
      int64_t told = 0, text = 0;
      fromFile.OnParsed = [&](int64_t parsed, int64_t total) {
        if (parsed < told || parsed > total) __builtin_trap();
        told = parsed;
        text = total;
      };
      DXF::DxfDrawing read;
      const DXF::LoadResult fileResult = DXF::LoadDrawing(fromFile, drawingPath, read);
      if (fileResult.Loaded() && told != text) {
        std::fprintf(stderr, "read from its file, the parsing was not told to its end\n");
        __builtin_trap();
      }
      if (fileResult.Status != resultAlone.Status ||
          fixture::DumpDrawing(read, fromFile.LayerTable) != fixture::DumpDrawing(readAlone, alone.LayerTable)) {
        std::fprintf(stderr, "read from its file on %d threads, the input reads otherwise than from its bytes\n",
                     threads);
        __builtin_trap();
      }
    }
  }
  if (result.Loaded() && !drawingPath.empty())
    DXF::FindImageFiles(drawing, drawingPath, DXF::ImageSearch::BesideOnly);
  if (HashOf(bytes) / kShareRunningOut % kShareReferring == 0 || bytes.find("xref") != std::string_view::npos)
    ReadAsReferringFiles(bytes, images);
  // Plain texts boxed by the widths their characters print at, measured once
  // for every input (the measure keeps what it measured).
  static const DXF::PrintedWidth& printed = *new DXF::PrintedWidth(DXF::PrintFontWidths());
  // A quarter of the inputs measure their texts by the fonts that draw them,
  // as the window and pellorin-render do; the others by the estimate.
  static const DXF::TextMeasure& measured = *new DXF::TextMeasure(DXF::RunFontMeasure());
  // A third start in the drawing's fonts, SHX styles in the strokes of the
  // installed Hershey fonts, so that the checks below cover strokes too.
  DXF::PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable),
                                {size % 3 == 1, size % 4 == 0 ? measured : DXF::TextMeasure(), printed});
  {
    const DXF::PreparedDrawing parted(DXF::DxfDrawing(prepared.Model()), prepared.Layers(), prepared.Text(), 3);
    if (!SamePreparing(prepared, parted)) {
      std::fprintf(stderr, "prepared in parts on 3 threads, the drawing is worked out otherwise than on one\n");
      __builtin_trap();
    }
  }
  DrawFirstBlockAlone(prepared);
  DXF::RecordingSurface surface(400, 300);
  surface.KeepAtMost = 10000;
  DXF::FitToExtents(surface, prepared);
  DXF::DrawDrawing(surface, prepared, "");
  // The images are compared where that is cheap: a drawing that spends the
  // whole block budget takes seconds a redraw here.
  const bool cheap = surface.CallCount < kMostCallsCompared;
  // Every layer shown, as when the user ticks them all: fitted around at
  // least what the drawing's own layers show, drawn in the viewer's own
  // colours on black, and once more asked to stop before it starts.
  const DXF::ShownLayers all = prepared.AllLayers();
  if (!prepared.Extents().Empty() && !Holds(prepared.ExtentsShowing(all), prepared.Extents())) {
    std::fprintf(stderr, "the layers all shown are fitted within what fewer of them show\n");
    __builtin_trap();
  }
  DXF::FitToExtents(surface, prepared, all);
  DXF::DrawDrawing(surface, prepared, all, {DXF::ColorScheme::Design, DXF::Background::Black});
  if (cheap) {
    const std::atomic<bool> stop{true};
    DXF::RasterSurface stopped(96, 72);
    stopped.SetDrawThreads(3);
    if (DXF::DrawDrawing(stopped, prepared, all, {}, &stop)) std::abort();
  }
  // Images the surface cannot show are drawn as their frames and names.
  surface.ShowsImages = false;
  DXF::DrawDrawing(surface, prepared, "", {DXF::ColorScheme::Cad, DXF::Background::Black, true});
  if (cheap) {
    const QImage onOneThread = DrawnOnRaster(prepared, 1);
    if (onOneThread != DrawnOnRaster(prepared, 3) || onOneThread != DrawnOnRaster(prepared, 3, 2)) std::abort();
  }
  // The snap points of the drawing and of what it inserts, picked at its
  // corners and centre; a sheet of it at 1:100 in its units.
  const DXF::SnapGrid snaps(prepared);
  const DXF::Box& box = prepared.Extents();
  for (const DXF::Point at : {DXF::Point{box.MinX, box.MinY}, DXF::Point{box.MaxX, box.MaxY},
                              DXF::Point{(box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2}})
    (void)snaps.Nearest(at, (box.MaxX - box.MinX) / 50);
  (void)DXF::ScaledSheetView(box, 277, 190, 100, prepared.Model().Units);
  // The first layout sheets, framed as Fit frames them: every one on the
  // call list, where cheap on paper in pixels too, which clip.
  const std::vector<DXF::DxfLayout>& layouts = prepared.Model().Layouts;
  for (size_t k = 0; k < layouts.size() && k < 3; ++k) {
    const DXF::Box sheet = DXF::SheetExtents(prepared, layouts[k]);
    if (const auto scale = DXF::ViewScale(sheet, surface.Width(), surface.Height())) DXF::ApplyScale(surface, *scale);
    DXF::DrawLayout(surface, prepared, k, prepared.OwnLayerStates(), {}, DXF::SheetLook::Plain);
    if (!cheap || size % 2 != 0) continue;
    DXF::RasterSurface paper(96, 72);
    if (const auto scale = DXF::ViewScale(sheet, paper.Width(), paper.Height())) DXF::ApplyScale(paper, *scale);
    DXF::DrawLayout(paper, prepared, k, all, {DXF::ColorScheme::Cad, DXF::Background::Black});
  }
  FindTexts(prepared, bytes);
  PickAround(prepared, surface);
  // Texts in the fonts their styles name, found through fontconfig, where
  // there are styles to name them (the texts of other files draw as under a
  // style that is not there).
  if (prepared.Model().Styles.empty()) return 0;
  prepared.SetDrawingFonts(true);
  DXF::DrawDrawing(surface, prepared, "");
  return 0;
}
