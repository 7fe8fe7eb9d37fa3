/*
 * Turns a drawing into a plain-text report, one fact to a line, and shows it in a modal dialog.
 * The text is put together from the file on disk, the header's values, the extents measured from
 * the drawing and counts of its contents. Header values that are optional and absent add no line,
 * while a missing version or empty measured extents are told in words. The dialog takes the text
 * once, as it opens.
 */
#include "viewer/file_properties.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <array>
#include <map>

#include "dxf/entity_parser.h"
#include "render/prepared_drawing.h"
#include "view/entity_properties.h"

namespace DXF {

namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Returns an empty string when the header gives no date, so the caller can append the result
// unchecked. A number that JulianDateText turns into no date is shown as it stands.
QString DateLine(const char* label, const std::optional<double>& julianDay) {
  if (!julianDay) return {};
  const std::optional<std::string> date = JulianDateText(*julianDay);
  return QString("%1: %2\n").arg(label, date ? Text(*date) + " UTC" : QString("(not a date: %1)").arg(*julianDay));
}

QString BoxText(double minX, double minY, double maxX, double maxY) {
  return Text(UnitsText(minX)) + ", " + Text(UnitsText(minY)) + " to " + Text(UnitsText(maxX)) + ", " +
         Text(UnitsText(maxY));
}

}  // namespace

QString DrawingFactsText(const QString& path, const PreparedDrawing& drawing) {
  const DxfDrawing& model = drawing.Model();
  const HeaderFacts& h = model.Header;
  const QFileInfo file(path);
  QString text = "File: " + path + "\n";
  text += "Size: " + QLocale().formattedDataSize(file.size()) + QString(" (%1 bytes)\n").arg(file.size());
  text += "Modified: " + file.lastModified().toString(Qt::ISODate) + "\n";
  const std::string_view release = ReleaseName(model.Version);
  text += "DXF version: " + (model.Version.empty() ? QString("(not given)") : Text(model.Version)) +
          (release.empty() ? QString() : " (" + Text(release) + ")") + "\n";
  if (h.MaintenanceVersion) text += QString("Maintenance version: %1\n").arg(*h.MaintenanceVersion);
  if (!h.Comment.empty()) text += "Comment: " + Text(h.Comment) + "\n";
  if (h.Units) {
    const std::string_view name = UnitsName(*h.Units);
    text += QString("Units ($INSUNITS): %1 (%2)\n").arg(*h.Units).arg(name.empty() ? "no known unit" : Text(name));
  }
  // A value other than 1 reads as imperial.
  if (h.Measurement) text += QString("Measurement: %1\n").arg(*h.Measurement == 1 ? "metric" : "imperial");
  if (!h.CodePage.empty()) text += "Code page: " + Text(h.CodePage) + "\n";
  text += DateLine("Created", h.Created) + DateLine("Updated", h.Updated);
  if (h.ExtentsMin && h.ExtentsMax)
    text += "Extents (header): " + BoxText(h.ExtentsMin->X, h.ExtentsMin->Y, h.ExtentsMax->X, h.ExtentsMax->Y) + "\n";
  const Box& measured = drawing.Extents();
  text += "Extents (measured): " +
          (measured.Empty() ? QString("none") : BoxText(measured.MinX, measured.MinY, measured.MaxX, measured.MaxY)) +
          "\n";
  std::array<int64_t, kEntityKindCount> byKind{};
  for (const DxfEntity& entity : model.Entities) ++byKind[KindIndex(entity.KindId)];
  std::map<std::string_view, int64_t> kinds;
  // Index 0 gets no line of its own. Kinds that share a keyword are summed, so 2 of one and 3 of
  // another print as a single 5, and the map puts the lines in keyword order.
  for (size_t k = 1; k < byKind.size(); ++k)
    if (byKind[k] > 0) kinds[KindKeyword(static_cast<EntityKind>(k))] += byKind[k];
  text += QString("Entities: %1\n").arg(CountEntities(model));
  for (const auto& [kind, count] : kinds) text += QString("  %1: %2\n").arg(Text(kind)).arg(count);
  if (!model.SkippedKinds.empty()) text += "Not drawn: " + Text(DescribeSkippedKinds(model.SkippedKinds)) + "\n";
  text += QString("Layers: %1\n").arg(drawing.Layers().size());
  text += QString("Blocks: %1\n").arg(model.Blocks.size());
  // Problems counted but not kept in the list are added: 100 listed and 20 unlisted give 120.
  text += QString("Problems: %1\n").arg(int64_t(model.Problems.size()) + model.UnlistedProblems);
  return text;
}

void ShowDrawingFacts(QWidget* parent, const QString& path, const PreparedDrawing& drawing) {
  // exec() returns only once the dialog is closed, so it can live on the stack; the widgets made
  // with new are its children and are deleted with it.
  QDialog dialog(parent);
  dialog.setObjectName("drawingFacts");
  dialog.setWindowTitle("Properties of " + QFileInfo(path).fileName());
  auto* facts = new QPlainTextEdit(DrawingFactsText(path, drawing), &dialog);
  facts->setReadOnly(true);
  facts->setMinimumSize(520, 420);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(facts);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace DXF
