#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "render/aci_palette.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"
#include "viewer/export_dialog.h"

class QPrinter;
class QWidget;

namespace DXF {

// What a print shows, and how large: the area as an export chooses it, fitted
// on the sheet or at the scale 1:ScaleDenominator in the drawing's units.
struct PrintChoice {
  ExportArea Area = ExportArea::WholeDrawing;
  double ScaleDenominator = 0;  // 0 fits the area on the sheet
};

// The window's state a print draws with.
struct PrintedState {
  UserScale View;  // the canvas's, for ExportArea::CurrentView
  ColorChoice Colors;
  std::vector<std::string> Layers;  // the layers shown alone; none for the drawing's own choice
  QString File;  // the drawing's, for a message
};

// Prints the drawing on one sheet of `printer`'s page size, within the
// margin of a PDF export, oriented as the area is. False, with the reason in
// `error`, when the area gives nothing to print, the printer cannot be painted
// on or the memory runs out.
[[nodiscard]] bool PrintDrawing(QPrinter& printer, const PreparedDrawing& drawing, const PrintChoice& choice,
                                const PrintedState& state, QString& error);

// Asks for the printer, with the area and the scale on a page of the print
// dialog; nothing when the user cancels.
std::optional<PrintChoice> AskPrint(QWidget* parent, QPrinter& printer);

// "1:100" as 100, "1:2.5" and "100" alike; nothing for text that is no positive scale.
[[nodiscard]] std::optional<double> ParseScale(const QString& text);

}  // namespace DXF
