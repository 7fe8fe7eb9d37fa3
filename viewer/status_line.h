#pragma once

#include <QStatusBar>
#include <QString>

#include "dxf/drawing_model.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace DXF {

// What the status line tells of a load.
struct LoadSummary {
  QString Name;      // the file's name
  double ReadMs = 0;  // reading and preparing
  double DrawMs = 0;  // the first drawing; negative while it is under way
  int64_t Entities = 0;  // as CountEntities gives them
};

// The window's status line: the drawing shown and how it was read, a button
// with the count of the load's problems, and the cursor's coordinates or the
// last measurement.
class StatusLine : public QStatusBar {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);
  // No width: what the status line shows is cut rather than widening the
  // window, whatever a load or the cursor makes it show.
  QSize minimumSizeHint() const override;

  void ShowDrawing(const DxfDrawing& drawing, const LoadSummary& summary);
  // The drawing point under the cursor, y up.
  void ShowCursor(double x, double y);
  // A measurement's text, or a prompt while one is under way; kept over the
  // cursor's coordinates until ShowCursor is allowed again by an empty text.
  void ShowMeasure(const QString& text);
  // A bar of the bytes a load of the file `name` has parsed of `total` (a
  // busy bar while the file is read and the size not known); an empty name
  // takes it away. The bar keeps its width: a long name is cut in the middle.
  void ShowLoading(const QString& name, int64_t done, int64_t total);

  QString DrawingText() const;
  QString ProblemsText() const;
  QString PointText() const;

 signals:
  void ProblemsClicked();

 private:
  QLabel* drawing_ = nullptr;
  QPushButton* problems_ = nullptr;
  QProgressBar* loading_ = nullptr;
  QLabel* point_ = nullptr;
  bool measuring_ = false;
};

// "plan.dxf  AC1015  1 234 entities  HATCH ×12 not drawn  read 12 ms, drawn 3 ms".
QString DescribeLoad(const DxfDrawing& drawing, const LoadSummary& summary);
// The coordinate as the caption shows it: three decimals in the user's locale.
QString FormatCoordinate(double value);

}  // namespace DXF
