#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "raster/raster_surface.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"
#include "view/view_state.h"

class QWidget;

namespace DXF {

// What an export shows: the canvas's view or the whole drawing, centred.
enum class ExportArea { CurrentView, WholeDrawing };

struct ExportChoice {
  QString Path;  // its extension gives the type (ExportTypeOf)
  ExportArea Area = ExportArea::WholeDrawing;
  QSize Pixels{1600, 1200};  // of an image or an SVG drawing
  // An SVG drawing or a PDF sheet on the view's background, not on white paper.
  bool PaintBackground = false;
};

// Writes the drawing as `choice` says, as `state` shows it: its layers,
// colours, background and smoothing. The current view keeps the state's
// left, top and width, its height following the file's proportions; the
// whole drawing is what the layers shown draw, centred. An image is on the
// view's background. False, with the reason in `error`, when the type is
// unknown, the file cannot be written or the memory runs out (`file` names
// the drawing then).
[[nodiscard]] bool ExportDrawingAs(const PreparedDrawing& drawing, const ExportChoice& choice, const ViewState& state,
                                   const QString& file, QString& error);

// Asks for the file, and for an image its size and area; nothing when the
// user cancels. The file proposed is the drawing's own name at `drawingPath`
// in its folder, with the extension of the type chosen; an image's size
// starts as `viewPixels`, the canvas's, and keeps the view's shape unless
// the user unticks "Keep the shape".
std::optional<ExportChoice> AskExport(QWidget* parent, const QString& drawingPath, QSize viewPixels);

}  // namespace DXF
