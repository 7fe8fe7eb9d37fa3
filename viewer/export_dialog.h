#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "render/prepared_drawing.h"
#include "render/raster_surface.h"
#include "view/view_scale.h"

class QWidget;

namespace DXF {

// What an export shows: the canvas's view (images only) or the whole drawing fitted.
enum class ExportArea { CurrentView, WholeDrawing };

struct ExportChoice {
  QString Path;  // its extension gives the type: .png, .jpg, .jpeg, .svg or .pdf
  ExportArea Area = ExportArea::WholeDrawing;
  QSize Pixels{1600, 1200};  // of an image or an SVG drawing
};

// Writes the drawing as `choice` says. A view is the canvas's user scale; an
// image of it keeps its left, top and width, its height following the
// image's proportions. SVG and PDF show the whole drawing. False, with the
// reason in `error`, when the type is unknown, the file cannot be written or
// the memory runs out (`file` names the drawing then).
[[nodiscard]] bool ExportDrawingAs(const PreparedDrawing& drawing, const ExportChoice& choice, const UserScale& view,
                                   Antialiasing antialiasing, const QString& file, QString& error);

// Asks for the file, and for an image its size and area; nothing when the user cancels.
std::optional<ExportChoice> AskExport(QWidget* parent, const QString& folder, QSize viewPixels);

}  // namespace DXF
