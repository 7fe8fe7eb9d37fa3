#include "viewer/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <new>

#include <algorithm>
#include <cmath>

#include "export/drawing_export.h"
#include "render/renderer.h"
#include "view/fit_view.h"

namespace DXF {

namespace {

constexpr int kLargestSide = 20000;  // pixels: larger images take more memory than a desktop has to spare

// The extension of the type whose file dialog filter is `filter`, given to a name typed without one.
QString ExtensionOf(const QString& filter) {
  for (const ExportFormat& format : ExportFormats())
    if (filter == QString::fromStdString(FileDialogFilter(format))) return QString::fromStdString(MainExtension(format));
  return QString::fromStdString(MainExtension(ExportFormats().front()));
}

// The other side of an image of the shape `shape`, for one side `side` long.
int OtherSide(int side, double shape) { return std::max(1, int(std::lround(side * shape))); }

// The size, area and background of an export of `type`: an image's or an
// SVG drawing's size, with the shape kept each side following the other in
// the shape of `view`; an SVG drawing's or a PDF sheet's background.
bool AskExportOptions(QWidget* parent, ExportChoice& choice, QSize view, ExportType type) {
  const ExportFormat& format = FormatOf(type);
  const bool image = format.Medium == ExportMedium::Image;
  QDialog dialog(parent);
  dialog.setObjectName("ExportImageOptions");
  dialog.setWindowTitle("Export " + QString::fromStdString(std::string(format.Name)));
  auto* width = new QSpinBox(&dialog);
  width->setObjectName("ExportWidth");
  auto* height = new QSpinBox(&dialog);
  height->setObjectName("ExportHeight");
  for (QSpinBox* side : {width, height}) {
    side->setRange(16, kLargestSide);
    side->setSuffix(" px");
  }
  width->setValue(choice.Pixels.width());
  height->setValue(choice.Pixels.height());
  auto* keepShape = new QCheckBox("Keep the shape", &dialog);
  keepShape->setObjectName("ExportKeepShape");
  keepShape->setChecked(true);
  const double shape = view.isValid() && !view.isEmpty() ? double(view.height()) / view.width()
                                                          : double(choice.Pixels.height()) / choice.Pixels.width();
  const auto follow = [&](QSpinBox* from, QSpinBox* to, double ratio) {
    if (!keepShape->isChecked()) return;
    const QSignalBlocker quiet(to);
    to->setValue(OtherSide(from->value(), ratio));
  };
  QObject::connect(width, &QSpinBox::valueChanged, &dialog, [&] { follow(width, height, shape); });
  QObject::connect(height, &QSpinBox::valueChanged, &dialog, [&] { follow(height, width, 1 / shape); });
  QObject::connect(keepShape, &QCheckBox::toggled, &dialog, [&] { follow(width, height, shape); });
  auto* area = new QComboBox(&dialog);
  area->setObjectName("ExportArea");
  area->addItem("The current view", int(ExportArea::CurrentView));
  area->addItem("The whole drawing", int(ExportArea::WholeDrawing));
  auto* background = new QComboBox(&dialog);
  background->setObjectName("ExportBackground");
  background->addItem("White paper", false);
  background->addItem("The view's background", true);
  background->setToolTip("An image is always on the view's background");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* form = new QFormLayout(&dialog);
  if (format.Medium != ExportMedium::Sheet) {
    form->addRow("Width", width);
    form->addRow("Height", height);
    form->addRow("", keepShape);
  }
  form->addRow("Shows", area);
  if (!image) form->addRow("Background", background);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  choice.Pixels = {width->value(), height->value()};
  choice.Area = ExportArea(area->currentData().toInt());
  choice.PaintBackground = !image && background->currentData().toBool();
  return true;
}

// The file to write, asked with the drawing's own name proposed: a name
// typed without an extension takes the one of the type chosen.
QString AskExportPath(QWidget* parent, const QString& drawingPath) {
  const QFileInfo drawing(drawingPath);
  const QString base = drawingPath.isEmpty() ? QString("drawing") : drawing.completeBaseName();
  QFileDialog dialog(parent, "Export the drawing", drawingPath.isEmpty() ? QDir::homePath() : drawing.absolutePath());
  dialog.setObjectName("ExportFileDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const ExportFormat& format : ExportFormats()) filters << QString::fromStdString(FileDialogFilter(format));
  dialog.setNameFilters(filters);
  dialog.selectFile(base + ExtensionOf(filters.front()));
  // Another type chosen: the name typed so far takes its extension.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, base](const QString& filter) {
    const QString typed = QFileInfo(dialog.selectedFiles().value(0)).completeBaseName();
    dialog.selectFile((typed.isEmpty() ? base : typed) + ExtensionOf(filter));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  QString path = dialog.selectedFiles().front();
  if (!ExportTypeOf(path.toStdString())) path += ExtensionOf(dialog.selectedNameFilter());
  return path;
}

}  // namespace

bool ExportDrawingAs(const PreparedDrawing& drawing, const ExportChoice& choice, const ViewState& state,
                     const QString& file, QString& error) {
  const std::string path = choice.Path.toStdString();
  const std::optional<ExportType> type = ExportTypeOf(path);
  if (!type) {
    error = QFileInfo(choice.Path).fileName() + ": the name must end in " + QString::fromStdString(ExportExtensionsList());
    return false;
  }
  const bool image = FormatOf(*type).Medium == ExportMedium::Image;
  if (choice.Pixels.width() < 1 || choice.Pixels.height() < 1 || choice.Pixels.width() > kLargestSide ||
      choice.Pixels.height() > kLargestSide) {
    error = QString("An image of %1 \u00D7 %2 pixels cannot be made").arg(choice.Pixels.width()).arg(choice.Pixels.height());
    return false;
  }
  ExportOptions options;
  options.Width = choice.Pixels.width();
  options.Height = choice.Pixels.height();
  options.State = state;
  // The whole drawing of an image is centred, as on a PDF sheet; the view
  // shown where it is, with its margin.
  const bool asViewed = choice.Area == ExportArea::CurrentView && UsableScale(state.Scale);
  options.Frame = asViewed ? Framing::AsViewed : Framing::Centred;
  options.PaintBackground = image || choice.PaintBackground;
  bool written = false;
  try {
    written = ExportDrawing(drawing, *type, path, options);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to export " + file;
    if (image) error += QString(" for a %1 \u00D7 %2 image").arg(choice.Pixels.width()).arg(choice.Pixels.height());
    return false;
  }
  if (!written) error = choice.Path + " cannot be written";
  return written;
}

std::optional<ExportChoice> AskExport(QWidget* parent, const QString& drawingPath, QSize viewPixels) {
  const QString path = AskExportPath(parent, drawingPath);
  if (path.isEmpty()) return std::nullopt;
  ExportChoice choice;
  choice.Path = path;
  const auto type = ExportTypeOf(choice.Path.toStdString());
  if (!type) return choice;
  choice.Area = ExportArea::CurrentView;
  if (viewPixels.isValid() && !viewPixels.isEmpty()) choice.Pixels = viewPixels;
  if (!AskExportOptions(parent, choice, viewPixels, *type)) return std::nullopt;
  return choice;
}

}  // namespace DXF
