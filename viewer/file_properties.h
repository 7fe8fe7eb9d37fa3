#pragma once

#include <QString>

class QWidget;

namespace DXF {

class PreparedDrawing;

// What File → Properties tells of the drawing shown from the file `path`:
// the file, its version and writer, units, code page and dates as its
// header gives them, the extents it claims beside those measured, and the
// counts of what it holds. A line a fact.
QString DrawingFactsText(const QString& path, const PreparedDrawing& drawing);

// Shows them in a dialog of their own, its text selectable.
void ShowDrawingFacts(QWidget* parent, const QString& path, const PreparedDrawing& drawing);

}  // namespace DXF
