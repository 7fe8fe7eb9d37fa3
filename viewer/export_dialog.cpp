#include "viewer/export_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageWriter>
#include <QSpinBox>
#include <new>

#include "render/renderer.h"
#include "tools/drawing_export.h"
#include "view/fit_view.h"

namespace DXF {

namespace {

constexpr int kLargestSide = 20000;  // pixels: larger images take more memory than a desktop has to spare

bool WriteView(const PreparedDrawing& drawing, const ExportChoice& choice, const UserScale& view,
               Antialiasing antialiasing, ExportType type) {
  RasterSurface surface(choice.Pixels.width(), choice.Pixels.height());
  if (surface.Image().isNull()) throw std::bad_alloc();
  surface.SetAntialiasing(antialiasing);
  ApplyScale(surface, {view.Left, view.Top, view.Width,
                       view.Width * float(choice.Pixels.height()) / float(choice.Pixels.width())});
  DrawDrawing(surface, drawing, "");
  QImageWriter writer(choice.Path, type == ExportType::Png ? "png" : "jpeg");
  writer.setQuality(type == ExportType::Png ? 85 : 92);
  return writer.write(surface.Image());
}

// The size and area of an image export.
bool AskImageOptions(QWidget* parent, ExportChoice& choice) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Export image");
  auto* width = new QSpinBox(&dialog);
  auto* height = new QSpinBox(&dialog);
  for (QSpinBox* side : {width, height}) {
    side->setRange(16, kLargestSide);
    side->setSuffix(" px");
  }
  width->setValue(choice.Pixels.width());
  height->setValue(choice.Pixels.height());
  auto* area = new QComboBox(&dialog);
  area->addItem("The current view", int(ExportArea::CurrentView));
  area->addItem("The whole drawing", int(ExportArea::WholeDrawing));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  form->addRow("Width", width);
  form->addRow("Height", height);
  form->addRow("Shows", area);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  choice.Pixels = {width->value(), height->value()};
  choice.Area = ExportArea(area->currentData().toInt());
  return true;
}

}  // namespace

bool ExportDrawingAs(const PreparedDrawing& drawing, const ExportChoice& choice, const UserScale& view,
                     Antialiasing antialiasing, const QString& file, QString& error) {
  const std::string path = choice.Path.toStdString();
  const std::optional<ExportType> type = ExportTypeOf(path);
  if (!type) {
    error = QFileInfo(choice.Path).fileName() + ": the name must end in .png, .jpg, .svg or .pdf";
    return false;
  }
  const bool image = *type == ExportType::Png || *type == ExportType::Jpeg;
  if (choice.Pixels.width() < 1 || choice.Pixels.height() < 1 || choice.Pixels.width() > kLargestSide ||
      choice.Pixels.height() > kLargestSide) {
    error = QString("An image of %1 \u00D7 %2 pixels cannot be made").arg(choice.Pixels.width()).arg(choice.Pixels.height());
    return false;
  }
  ExportOptions options;
  options.Width = choice.Pixels.width();
  options.Height = choice.Pixels.height();
  bool written = false;
  try {
    written = image && choice.Area == ExportArea::CurrentView && UsableScale(view)
                  ? WriteView(drawing, choice, view, antialiasing, *type)
                  : ExportDrawing(drawing, *type, path, options);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to export " + file;
    if (image) error += QString(" for a %1 \u00D7 %2 image").arg(choice.Pixels.width()).arg(choice.Pixels.height());
    return false;
  }
  if (!written) error = choice.Path + " cannot be written";
  return written;
}

std::optional<ExportChoice> AskExport(QWidget* parent, const QString& folder, QSize viewPixels) {
  QString filter;
  const QString path = QFileDialog::getSaveFileName(
      parent, "Export the drawing", QDir(folder).filePath("drawing.png"),
      "PNG image (*.png);;JPEG image (*.jpg *.jpeg);;SVG drawing (*.svg);;PDF document (*.pdf)", &filter);
  if (path.isEmpty()) return std::nullopt;
  ExportChoice choice;
  choice.Path = path;
  // A name typed without an extension takes the one of the type chosen.
  if (!ExportTypeOf(path.toStdString()))
    choice.Path += filter.startsWith("JPEG") ? ".jpg" : filter.startsWith("SVG") ? ".svg" : filter.startsWith("PDF") ? ".pdf" : ".png";
  const auto type = ExportTypeOf(choice.Path.toStdString());
  if (type == ExportType::Png || type == ExportType::Jpeg) {
    choice.Area = ExportArea::CurrentView;
    if (viewPixels.isValid()) choice.Pixels = viewPixels;
    if (!AskImageOptions(parent, choice)) return std::nullopt;
  }
  return choice;
}

}  // namespace DXF
