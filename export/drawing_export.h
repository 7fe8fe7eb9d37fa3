#pragma once

// A loaded drawing written to a file: an image (PNG, JPEG), a vector
// drawing (SVG, PDF) or a thumbnail. What pellorin-render writes, and what an
// export from the window can call. Memory that runs out while a drawing is
// drawn or written, an image too large to be made among it, throws
// std::bad_alloc from each of these; what was written of the file may be left.

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_formats.h"
#include "render/aci_palette.h"
#include "render/prepared_drawing.h"
#include "view/view_state.h"

namespace DXF {

enum class PageOrientation {
  FollowDrawing,  // landscape for a drawing wider than tall
  Portrait,
  Landscape,
};

// What part of the drawing a file shows, unless ExportOptions::View names one.
enum class Framing {
  Fitted,    // the whole drawing, fitted as the viewer fits it (a PDF sheet: centred)
  Centred,   // the whole drawing, whole and centred within a margin
  AsViewed,  // the view state's scale: its left, top and width, the height in the file's proportions
};

struct ExportOptions {
  // The size of an image or an SVG drawing in pixels.
  int Width = 1600, Height = 1200;
  // What is drawn, as a view shows it: the layers (none for the layers as the
  // drawing leaves them), the colours, the smoothing of an image, and with
  // Framing::AsViewed the scale.
  ViewState State;
  Framing Frame = Framing::Fitted;
  // The sheet of a PDF file, which the drawing is fitted on within a margin.
  QPageSize::PageSizeId Page = QPageSize::A4;
  PageOrientation Orientation = PageOrientation::FollowDrawing;
  // An image is cleared to the background of the state's colours. An SVG
  // drawing and a PDF sheet have no background of their own and are drawn as
  // on white, unless this asks for the state's background to be painted.
  bool PaintBackground = false;
  // The rectangle of drawing space shown, whole and centred, instead of the
  // framing; nothing for the framing. For a layout sheet (State.Layout) it
  // is in the sheet's paper coordinates, and a PDF file of a sheet with a
  // paper size takes that size for its page, the sheet at 1:1.
  std::optional<Box> View;
  // The threads an image is drawn and its PNG file compressed on; 0 for as
  // many as the drawing and the machine call for. A batch of files drawn
  // side by side draws each on one.
  int Threads = 0;
  // Set from another thread to give up the drawing under way, which then
  // writes nothing whole (ExportDrawing gives false); null for none.
  const std::atomic<bool>* Stop = nullptr;
};

// The layers named shown wherever they lie, and the others where shown
// insertions draw them, but for layers off or frozen; names that the drawing
// has no layer of are passed over. Names are upper-cased, as the model's.
[[nodiscard]] ShownLayers LayersNamed(const PreparedDrawing& drawing, const std::vector<std::string>& names);

// The sheet called `name` (A4, Letter, ..., in any case).
[[nodiscard]] std::optional<QPageSize::PageSizeId> PageSizeNamed(std::string_view name);
// The names PageSizeNamed knows, for a message: "A0, A1, ...".
std::string KnownPageNames();

// Writes the drawing as `type` to `path`, as the options frame it, or
// showing the options' view. False when the file cannot be written or the
// options' stop was set; what was written of it may be left.
[[nodiscard]] bool ExportDrawing(const PreparedDrawing& drawing, ExportType type, const std::string& path,
                                 const ExportOptions& options);

// The sheet PaintOnSheet lays the drawing out on: the options' page and
// orientation, with its margin.
[[nodiscard]] QPageLayout SheetLayout(const PreparedDrawing& drawing, const ExportOptions& options);
// Paints the drawing on the sheet of `sheet` (a PDF writer, a printer) as a
// PDF file shows it: the page and orientation of the options, within a
// margin, fitted and centred or showing the options' view. False when the
// device cannot be painted on.
[[nodiscard]] bool PaintOnSheet(QPagedPaintDevice& sheet, const PreparedDrawing& drawing, const ExportOptions& options);

// Whether the drawing gives a box to fit a thumbnail to.
[[nodiscard]] bool CanThumbnail(const PreparedDrawing& drawing);
// Writes a PNG picture of the whole drawing with its layers as it leaves
// them, `longerSide` pixels on its longer side and in the drawing's
// proportions. False when the drawing cannot be fitted (see CanThumbnail)
// or the file cannot be written.
[[nodiscard]] bool WriteThumbnail(const PreparedDrawing& drawing, int longerSide, const std::string& path,
                                  const ColorChoice& colors = {});

}  // namespace DXF
