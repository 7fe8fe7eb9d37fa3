#include "viewer/status_line.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "dxf/entity_parser.h"

namespace DXF {

namespace {

// The room the file's name has in the loading bar, in characters: the bar
// keeps its width, whatever the name.
constexpr int kLoadingNameChars = 20;

QString LoadingFormat(const QString& name) { return "Reading " + name + "  %p%  \u00B7  Esc cancels"; }

QString Milliseconds(double ms) { return ms < 10 ? QString::number(ms, 'f', 1) + " ms" : QString::number(qRound(ms)) + " ms"; }

}  // namespace

QString FormatCoordinate(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 3);
}

QString DescribeLoad(const DxfDrawing& drawing, const LoadSummary& summary) {
  const int64_t entities = summary.Entities;
  QStringList parts{summary.Name};
  if (!drawing.Version.empty()) parts << QString::fromStdString(drawing.Version);
  parts << QString("%1 entit%2").arg(QLocale().toString(qlonglong(entities))).arg(entities == 1 ? "y" : "ies");
  const std::string skipped = DescribeSkippedKinds(drawing.SkippedKinds);
  if (!skipped.empty()) parts << QString::fromStdString(skipped) + " not drawn";
  parts << "read " + Milliseconds(summary.ReadMs) +
               (summary.DrawMs < 0 ? QString(", drawing\u2026") : ", drawn " + Milliseconds(summary.DrawMs));
  return parts.join("  \u00B7  ");
}

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
  setObjectName("StatusLine");
  drawing_ = new QLabel("No drawing", this);
  drawing_->setObjectName("StatusDrawing");
  // A long report is cut at the right, never widening the window.
  drawing_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  drawing_->setMinimumWidth(1);
  problems_ = new QPushButton(this);
  problems_->setObjectName("StatusProblems");
  problems_->setFlat(true);
  problems_->setCursor(Qt::PointingHandCursor);
  problems_->setToolTip("Click to list each problem with its line number");
  // A link: underlined, in the link colour.
  QFont underlined = problems_->font();
  underlined.setUnderline(true);
  problems_->setFont(underlined);
  QPalette link = problems_->palette();
  link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
  problems_->setPalette(link);
  problems_->hide();
  loading_ = new QProgressBar(this);
  loading_->setObjectName("StatusLoading");
  loading_->setTextVisible(true);
  const QString widest = LoadingFormat(QString(kLoadingNameChars, QChar('n'))).replace("%p", "100");
  loading_->setFixedWidth(loading_->fontMetrics().horizontalAdvance(widest) + 24);
  loading_->hide();
  point_ = new QLabel(this);
  point_->setObjectName("StatusPoint");
  addWidget(drawing_, 1);
  addWidget(problems_);
  addWidget(loading_);
  addPermanentWidget(point_);
  connect(problems_, &QPushButton::clicked, this, &StatusLine::ProblemsClicked);
}

void StatusLine::ShowDrawing(const DxfDrawing& drawing, const LoadSummary& summary) {
  drawing_->setText(DescribeLoad(drawing, summary));
  const int64_t count = int64_t(drawing.Problems.size()) + drawing.UnlistedProblems;
  problems_->setText(QString("%1 problem%2").arg(count).arg(count == 1 ? "" : "s"));
  problems_->setVisible(count > 0);
}

void StatusLine::ShowCursor(double x, double y) {
  if (!measuring_) point_->setText("(" + FormatCoordinate(x) + ", " + FormatCoordinate(y) + ")");
}

void StatusLine::ShowMeasure(const QString& text) {
  measuring_ = !text.isEmpty();
  point_->setText(text);
}

QSize StatusLine::minimumSizeHint() const { return {0, QStatusBar::minimumSizeHint().height()}; }

void StatusLine::ShowLoading(const QString& name, int64_t done, int64_t total) {
  if (name.isEmpty()) return loading_->hide();
  // In thousandths, so that an int holds the count of any file read.
  constexpr int kSteps = 1000;
  loading_->setRange(0, total > 0 ? kSteps : 0);
  loading_->setValue(total > 0 ? int(std::clamp(done, int64_t{0}, total) * kSteps / total) : 0);
  const int nameWidth = kLoadingNameChars * loading_->fontMetrics().averageCharWidth();
  loading_->setFormat(LoadingFormat(loading_->fontMetrics().elidedText(name, Qt::ElideMiddle, nameWidth)));
  loading_->show();
}

QString StatusLine::DrawingText() const { return drawing_->text(); }
QString StatusLine::ProblemsText() const { return problems_->isHidden() ? QString() : problems_->text(); }
QString StatusLine::PointText() const { return point_->text(); }

}  // namespace DXF
