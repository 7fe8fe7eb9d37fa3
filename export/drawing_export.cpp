#include "export/drawing_export.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "dxf/parallel_load.h"
#include "dxf/text.h"
#include "export/output_file.h"
#include "export/png_file.h"
#include "raster/painter_surface.h"
#include "raster/raster_surface.h"
#include "render/banded_drawing.h"
#include "render/layout_drawing.h"
#include "render/renderer.h"
#include "view/drawing_extents.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

namespace DXF {

namespace {

// The layers the state shows, or the drawing's own choice when it names none.
const ShownLayers& ShownLayersOf(const PreparedDrawing& drawing, const ExportOptions& options) {
  const ShownLayers& shown = options.State.Layers;
  return shown.size() == drawing.LayerCount() ? shown : drawing.OwnLayerStates();
}

// Around a drawing fitted centred, a margin of this share of its larger side.
constexpr double kCentredMargin = 0.02;
// The margin of a PDF sheet, in millimetres.
constexpr double kSheetMargin = 10;
// Surfaces measure in pixels of 96 to the inch, as the screen's.
constexpr double kPixelsPerInch = 96;

// The box of what the layers shown draw; empty when nothing gives a point.
Box ExtentsOf(const PreparedDrawing& drawing, const ShownLayers& shown) {
  Point min, max;
  Box box;
  if (!DrawingExtents(drawing, shown, min, max)) return box;
  box.Extend(min.X, min.Y);
  box.Extend(max.X, max.Y);
  return box;
}

// What the options frame: the extents of the layers shown, or the sheet's.
Box FramedExtents(const PreparedDrawing& drawing, const ExportOptions& options) {
  if (options.State.Layout && *options.State.Layout < drawing.Model().Layouts.size())
    return SheetExtents(drawing, drawing.Model().Layouts[*options.State.Layout]);
  return ExtentsOf(drawing, ShownLayersOf(drawing, options));
}

// Fits a sheet's box as the viewer fits the model space.
void FitSheet(DrawingSurface& surface, const Box& box) {
  const double twipsPerPixel = surface.TwipsPerPixelY();
  if (!(twipsPerPixel > 0)) return;
  if (const auto fit = FitScale(box, surface.Width(), surface.Height(), surface.Width() / twipsPerPixel,
                                surface.Height() / twipsPerPixel))
    ApplyScale(surface, *fit);
}

// Draws the model space or the layout the options ask for, as files show it.
bool DrawAsAsked(DrawingSurface& surface, const PreparedDrawing& drawing, const ExportOptions& options,
                 const ColorChoice& colors) {
  if (options.State.Layout)
    return DrawLayout(surface, drawing, *options.State.Layout, ShownLayersOf(drawing, options), colors, SheetLook::Plain,
                      options.Stop);
  return DrawDrawing(surface, drawing, ShownLayersOf(drawing, options), colors, options.Stop);
}

// The paper of the layout the options draw, for a PDF page of its size; empty for none.
Box SheetPaper(const PreparedDrawing& drawing, const ExportOptions& options) {
  if (!options.State.Layout || *options.State.Layout >= drawing.Model().Layouts.size() || options.View) return {};
  return PaperBox(drawing.Model().Layouts[*options.State.Layout]);
}

// The page of a sheet's own paper, in millimetres, turned as the layout turns it.
QPageLayout PaperPage(const DxfLayout& layout) {
  double width = layout.PaperWidth, height = layout.PaperHeight;
  if (layout.Rotation % 2 == 1) std::swap(width, height);
  return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The box with the centred fit's margin all round.
Box WithMargin(const Box& box) {
  const double larger = std::max(box.MaxX - box.MinX, box.MaxY - box.MinY);
  const double margin = larger > 0 ? kCentredMargin * larger : 1;
  return {box.MinX - margin, box.MinY - margin, box.MaxX + margin, box.MaxY + margin};
}

// The scale that shows `box` (drawing coordinates, y upwards) whole and
// centred on an area of width x height pixels; nothing when it cannot be held.
std::optional<UserScale> CentredScale(const Box& box, int width, int height) {
  if (box.Empty()) return std::nullopt;
  const Box shown = WithMargin(box);
  const double unitsPerPixel = std::max((shown.MaxX - shown.MinX) / width, (shown.MaxY - shown.MinY) / height);
  const double sceneWidth = width * unitsPerPixel, sceneHeight = height * unitsPerPixel;
  const double centreX = (box.MinX + box.MaxX) / 2, centreY = (box.MinY + box.MaxY) / 2;
  // The surface shows drawing point (x, y) at user point (x, -y).
  const UserScale scale{float(centreX - sceneWidth / 2), float(-centreY - sceneHeight / 2), float(sceneWidth),
                        float(sceneHeight)};
  if (!UsableScale(scale)) return std::nullopt;
  return scale;
}

bool FitCentred(DrawingSurface& surface, const Box& box, int width, int height) {
  const auto scale = CentredScale(box, width, height);
  if (scale) ApplyScale(surface, *scale);
  return scale.has_value();
}

// The scale of a view as it stands on a surface of width x height pixels:
// its left, top and width, its height in the surface's proportions; in the
// view's own proportions, its own height, so that the picture is the view's.
UserScale AsViewed(const UserScale& view, int width, int height) {
  const float proportional = view.Width * float(height) / float(width);
  const bool sameShape = std::fabs(proportional - view.Height) <= 1e-6f * std::fabs(view.Height);
  return {view.Left, view.Top, view.Width, sameShape ? view.Height : proportional};
}

// The view the options ask for, or else their framing; a view or a drawing
// that cannot be shown leaves the view the surface starts with.
void ShowAsAsked(DrawingSurface& surface, const PreparedDrawing& drawing, const ExportOptions& options, int width,
                 int height) {
  if (options.View) {
    if (const auto scale = ViewScale(*options.View, surface.Width(), surface.Height())) ApplyScale(surface, *scale);
    return;
  }
  switch (options.Frame) {
    case Framing::Fitted:
      if (options.State.Layout) FitSheet(surface, FramedExtents(drawing, options));
      else (void)FitToExtents(surface, drawing, ShownLayersOf(drawing, options));
      break;
    case Framing::Centred: (void)FitCentred(surface, FramedExtents(drawing, options), width, height); break;
    case Framing::AsViewed:
      if (const UserScale scale = AsViewed(options.State.Scale, width, height); UsableScale(scale))
        ApplyScale(surface, scale);
      break;
  }
}

// `threads` compress a PNG file; 0 for as many as the machine has, up to 8.
bool WriteImage(const QImage& image, ExportType type, const std::string& path, int threads = 0) {
  if (type == ExportType::Png) return WritePngFile(image, path, threads > 0 ? threads : std::min(UsableCores(), 8));
  QFile file;
  if (!OpenByBytes(file, path)) return false;
  QImageWriter writer(&file, "jpeg");
  writer.setQuality(92);
  return writer.write(image) && CloseWritten(file);
}

// Vector drawings are shown on white unless their background is asked for.
ColorChoice VectorColors(const ExportOptions& options) {
  ColorChoice colors = options.State.Colors;
  if (!options.PaintBackground) colors.Back = Background::White;
  return colors;
}

// A vector drawing's background, where it is asked for, under all it shows.
void PaintBackgroundOf(QPainter& painter, const ExportOptions& options, int width, int height) {
  if (options.PaintBackground) painter.fillRect(QRect(0, 0, width, height), ToQColor(BackgroundColor(options.State.Colors.Back)));
}

bool WriteRaster(const PreparedDrawing& drawing, ExportType type, const std::string& path,
                 const ExportOptions& options) {
  RasterSurface surface(options.Width, options.Height);
  if (surface.Image().isNull()) throw std::bad_alloc();
  surface.SetDrawThreads(options.Threads > 0 ? options.Threads : UnattendedDrawThreads(drawing.EntityCount()));
  surface.SetBackColor(ToQColor(BackgroundColor(options.State.Colors.Back)));
  surface.SetAntialiasing(options.State.Smoothing);
  ShowAsAsked(surface, drawing, options, options.Width, options.Height);
  if (!DrawAsAsked(surface, drawing, options, options.State.Colors)) return false;
  return WriteImage(surface.Image(), type, path, options.Threads);
}

bool WriteSvg(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options) {
  QFile file;
  if (!OpenByBytes(file, path)) return false;
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  svg.setSize(QSize(options.Width, options.Height));
  svg.setViewBox(QRect(0, 0, options.Width, options.Height));
  svg.setResolution(int(kPixelsPerInch));
  svg.setDescription(QStringLiteral("Drawn by Pellorin"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  PaintBackgroundOf(painter, options, options.Width, options.Height);
  PainterSurface surface(painter, options.Width, options.Height);
  ShowAsAsked(surface, drawing, options, options.Width, options.Height);
  const bool drawn = DrawAsAsked(surface, drawing, options, VectorColors(options));
  return painter.end() && drawn && CloseWritten(file);
}

QPageLayout::Orientation OrientationFor(PageOrientation orientation, const Box& box) {
  switch (orientation) {
    case PageOrientation::Portrait: return QPageLayout::Portrait;
    case PageOrientation::Landscape: return QPageLayout::Landscape;
    case PageOrientation::FollowDrawing: break;
  }
  return !box.Empty() && box.MaxX - box.MinX > box.MaxY - box.MinY ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

QPageLayout SheetLayout(const PreparedDrawing& drawing, const ExportOptions& options) {
  if (!SheetPaper(drawing, options).Empty()) return PaperPage(drawing.Model().Layouts[*options.State.Layout]);
  const Box box = options.View.value_or(FramedExtents(drawing, options));
  return QPageLayout(QPageSize(options.Page), OrientationFor(options.Orientation, box),
                     QMarginsF(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin), QPageLayout::Millimeter);
}

bool PaintOnSheet(QPagedPaintDevice& sheet, const PreparedDrawing& drawing, const ExportOptions& options) {
  const Box box = options.View.value_or(FramedExtents(drawing, options));
  sheet.setPageLayout(SheetLayout(drawing, options));
  QPainter painter;
  if (!painter.begin(&sheet)) return false;
  // The painter starts at the top-left of the sheet's printable area, in
  // the device's dots; the surface measures in screen pixels, so that pens
  // and text have their screen sizes on paper.
  const int resolution = sheet.logicalDpiX();
  const QRect area = sheet.pageLayout().paintRectPixels(resolution);
  const double dotsPerPixel = resolution / kPixelsPerInch;
  painter.scale(dotsPerPixel, dotsPerPixel);
  const int width = std::max(1, int(area.width() / dotsPerPixel)),
            height = std::max(1, int(area.height() / dotsPerPixel));
  painter.setClipRect(QRect(0, 0, width, height));
  PaintBackgroundOf(painter, options, width, height);
  PainterSurface surface(painter, width, height);
  // A sheet of its own paper is drawn at 1:1: its paper fills the page.
  if (const Box paper = SheetPaper(drawing, options); !paper.Empty())
    ApplyScale(surface, {float(paper.MinX), float(-paper.MaxY), float(paper.MaxX - paper.MinX), float(paper.MaxY - paper.MinY)});
  else if (options.View || options.Frame == Framing::AsViewed) ShowAsAsked(surface, drawing, options, width, height);
  else (void)FitCentred(surface, box, width, height);
  const bool drawn = DrawAsAsked(surface, drawing, options, VectorColors(options));
  return painter.end() && drawn;
}

namespace {

bool WritePdf(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options) {
  QFile file;
  if (!OpenByBytes(file, path)) return false;
  QPdfWriter pdf(&file);
  pdf.setCreator(QStringLiteral("Pellorin"));
  return PaintOnSheet(pdf, drawing, options) && CloseWritten(file);
}

// The image size that shows `box` with its margin, `longerSide` pixels on its longer side.
QSize ThumbnailSize(const Box& box, int longerSide) {
  const Box shown = WithMargin(box);
  const double width = shown.MaxX - shown.MinX, height = shown.MaxY - shown.MinY;
  const auto shorter = [longerSide](double ratio) {
    return std::clamp(int(std::lround(longerSide * ratio)), 1, longerSide);
  };
  return width >= height ? QSize(longerSide, shorter(height / width)) : QSize(shorter(width / height), longerSide);
}

}  // namespace

namespace {

struct NamedPage {
  std::string_view Name;
  QPageSize::PageSizeId Id;
};
constexpr NamedPage kPages[] = {
    {"A0", QPageSize::A0},         {"A1", QPageSize::A1},       {"A2", QPageSize::A2},          {"A3", QPageSize::A3},
    {"A4", QPageSize::A4},         {"A5", QPageSize::A5},       {"B4", QPageSize::B4},          {"B5", QPageSize::B5},
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}, {"Tabloid", QPageSize::Tabloid}};

}  // namespace

std::optional<QPageSize::PageSizeId> PageSizeNamed(std::string_view name) {
  for (const NamedPage& page : kPages)
    if (EqualsIgnoringAsciiCase(name, page.Name)) return page.Id;
  return std::nullopt;
}

std::string KnownPageNames() {
  std::string names;
  for (const NamedPage& page : kPages) names += (names.empty() ? "" : ", ") + std::string(page.Name);
  return names;
}

bool ExportDrawing(const PreparedDrawing& drawing, ExportType type, const std::string& path,
                   const ExportOptions& options) {
  return FormatOf(type).Write(drawing, path, options);
}

bool ExportPng(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options) {
  return WriteRaster(drawing, ExportType::Png, path, options);
}

bool ExportJpeg(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options) {
  return WriteRaster(drawing, ExportType::Jpeg, path, options);
}

bool ExportSvg(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options) {
  return WriteSvg(drawing, path, options);
}

bool ExportPdf(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options) {
  return WritePdf(drawing, path, options);
}

ShownLayers LayersNamed(const PreparedDrawing& drawing, const std::vector<std::string>& names) {
  ShownLayers shown = drawing.OnlyLayer({});
  for (const std::string& name : names)
    if (const int index = drawing.LayerIndex(UpperAscii(name)); index >= 0) shown[size_t(index)] = LayerShown::Shown;
  return shown;
}

bool CanThumbnail(const PreparedDrawing& drawing) {
  const Box box = ExtentsOf(drawing, drawing.OwnLayerStates());
  return CentredScale(box, 1, 1).has_value();
}

bool WriteThumbnail(const PreparedDrawing& drawing, int longerSide, const std::string& path,
                    const ColorChoice& colors) {
  const Box box = ExtentsOf(drawing, drawing.OwnLayerStates());
  if (box.Empty()) return false;
  const QSize size = ThumbnailSize(box, longerSide);
  RasterSurface surface(size.width(), size.height());
  if (surface.Image().isNull()) throw std::bad_alloc();
  surface.SetBackColor(ToQColor(BackgroundColor(colors.Back)));
  if (!FitCentred(surface, box, size.width(), size.height())) return false;
  DrawDrawing(surface, drawing, "", colors);
  return WriteImage(surface.Image(), ExportType::Png, path);
}

}  // namespace DXF
