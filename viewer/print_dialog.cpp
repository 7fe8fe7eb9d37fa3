#include "viewer/print_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <cmath>
#include <new>

#include "export/drawing_export.h"
#include "render/layout_drawing.h"
#include "view/drawing_extents.h"
#include "view/sheet_scale.h"

namespace DXF {

namespace {

// The part of the drawing a view shows, in drawing coordinates (y up).
Box ViewBox(const UserScale& view) {
  Box box;
  box.Extend(double(view.Left), -double(view.Top));
  box.Extend(double(view.Left) + double(view.Width), -(double(view.Top) + double(view.Height)));
  return box;
}

Box AreaOf(const PreparedDrawing& drawing, const PrintChoice& choice, const ViewState& state) {
  if (choice.Area == ExportArea::CurrentView) return UsableScale(state.Scale) ? ViewBox(state.Scale) : Box();
  if (state.Layout && *state.Layout < drawing.Model().Layouts.size())
    return SheetExtents(drawing, drawing.Model().Layouts[*state.Layout]);
  Point min, max;
  Box box;
  if (DrawingExtents(drawing, state.Layers, min, max)) box.Extend(min.X, min.Y), box.Extend(max.X, max.Y);
  return box;
}

// The page of a print dialog's options shown at once: the dialog's folded
// options unfolded and the page's tab chosen. A dialog laid out otherwise
// (another platform's) is left as it is: the page is still among its tabs.
void ShowOptionPage(QPrintDialog& dialog, QWidget& page) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text().contains(">>")) button->click();
  for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i) == &page || tabs->widget(i)->isAncestorOf(&page)) tabs->setCurrentIndex(i);
}

}  // namespace

std::optional<double> ParseScale(const QString& text) {
  static const QRegularExpression kScale(R"(^\s*(?:1\s*:\s*)?([0-9]*[.,]?[0-9]+)\s*$)");
  const QRegularExpressionMatch match = kScale.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const double denominator = QString(match.captured(1)).replace(',', '.').toDouble(&ok);
  if (!ok || !std::isfinite(denominator) || denominator <= 0) return std::nullopt;
  return denominator;
}

bool PrintDrawing(QPrinter& printer, const PreparedDrawing& drawing, const PrintChoice& choice,
                  const ViewState& state, const QString& file, QString& error) {
  const Box area = AreaOf(drawing, choice, state);
  if (area.Empty()) {
    error = "There is nothing to print: the drawing gives no point.";
    return false;
  }
  ExportOptions options;
  options.State = state;
  options.PaintBackground = choice.PaintBackground;
  const QPageSize::PageSizeId page = printer.pageLayout().pageSize().id();
  if (page != QPageSize::Custom) options.Page = page;
  options.Orientation =
      area.MaxX - area.MinX > area.MaxY - area.MinY ? PageOrientation::Landscape : PageOrientation::Portrait;
  if (choice.ScaleDenominator > 0) {
    const QSizeF paper = SheetLayout(drawing, options).paintRect(QPageLayout::Millimeter).size();
    // A layout sheet is in its paper units: $INSUNITS 1 inches, 4 millimetres.
    const bool sheet = state.Layout && *state.Layout < drawing.Model().Layouts.size();
    const int units = !sheet ? drawing.Model().Units
                      : drawing.Model().Layouts[*state.Layout].Units == PaperUnits::Inches ? 1 : 4;
    options.View = ScaledSheetView(area, paper.width(), paper.height(), choice.ScaleDenominator, units);
    if (!options.View) {
      error = "The drawing cannot be printed at that scale.";
      return false;
    }
  } else if (choice.Area == ExportArea::CurrentView || state.Layout) {
    options.View = area;  // a sheet too is fitted on the printer's paper, not on its own
  }
  try {
    if (!PaintOnSheet(printer, drawing, options)) {
      error = "The printer cannot be used.";
      return false;
    }
  } catch (const std::bad_alloc&) {
    error = "not enough memory to print " + file;
    return false;
  }
  return true;
}

std::optional<PrintChoice> AskPrint(QWidget* parent, QPrinter& printer) {
  auto* page = new QWidget;
  page->setWindowTitle("Drawing");
  auto* area = new QComboBox(page);
  area->setObjectName("printArea");
  area->addItem("The whole drawing", int(ExportArea::WholeDrawing));
  area->addItem("The current view", int(ExportArea::CurrentView));
  auto* scale = new QComboBox(page);
  scale->setObjectName("printScale");
  scale->setEditable(true);
  scale->addItem("Fit to the sheet");
  for (const char* common : {"1:1", "1:2", "1:5", "1:10", "1:20", "1:50", "1:100", "1:200", "1:500", "1:1000"})
    scale->addItem(common);
  scale->setToolTip("A scale in the drawing's units, such as 1:100; or the fit");
  auto* background = new QComboBox(page);
  background->setObjectName("printBackground");
  background->addItem("White paper", false);
  background->addItem("The view's background", true);
  background->setToolTip("A drawing shown on black prints its colour 7 in white on black sheets");
  auto* form = new QFormLayout(page);
  form->addRow("Area:", area);
  form->addRow("Scale:", scale);
  form->addRow("Background:", background);

  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print the drawing");
  dialog.setOptionTabs({page});
  // What a drawing is printed by is chosen on the dialog's first sight.
  ShowOptionPage(dialog, *page);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  PrintChoice choice;
  choice.Area = ExportArea(area->currentData().toInt());
  // What is no scale (the fit's own words among it) fits the area.
  choice.ScaleDenominator = ParseScale(scale->currentText()).value_or(0);
  choice.PaintBackground = background->currentData().toBool();
  return choice;
}

}  // namespace DXF
