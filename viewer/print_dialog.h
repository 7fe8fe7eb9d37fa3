#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "render/aci_palette.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"
#include "view/view_state.h"
#include "viewer/export_dialog.h"

class QPrinter;
class QWidget;

namespace DXF {

// What a print shows, and how large: the area as an export chooses it, fitted
// on the sheet or at the scale 1:ScaleDenominator in the drawing's units.
struct PrintChoice {
  ExportArea Area = ExportArea::WholeDrawing;
  double ScaleDenominator = 0;  // 0 fits the area on the sheet
  // The sheet painted in the view's background, not left white paper.
  bool PaintBackground = false;
};

// Prints the drawing as `state` shows it (its layers and colours, on white
// paper unless the choice paints the background) on one sheet of
// `printer`'s page size, within the margin of a PDF export, oriented as the
// area is: the whole drawing as the layers shown draw it, or the state's
// view. False, with the reason in `error`, when the area gives nothing to
// print, the printer cannot be painted on or the memory runs out (`file`
// names the drawing then).
[[nodiscard]] bool PrintDrawing(QPrinter& printer, const PreparedDrawing& drawing, const PrintChoice& choice,
                                const ViewState& state, const QString& file, QString& error);

// Asks for the printer, with the area and the scale on a page of the print
// dialog; nothing when the user cancels.
std::optional<PrintChoice> AskPrint(QWidget* parent, QPrinter& printer);

// "1:100" as 100, "1:2.5" and "100" alike; nothing for text that is no positive scale.
[[nodiscard]] std::optional<double> ParseScale(const QString& text);

}  // namespace DXF
