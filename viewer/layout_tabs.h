#pragma once

#include <QTabBar>
#include <QWidget>
#include <cstddef>
#include <optional>

#include "dxf/drawing_model.h"

namespace DXF {

// The tabs above the canvas: "Model" and each layout sheet of the drawing
// in tab order. Hidden for a drawing without sheets.
class LayoutTabs : public QTabBar {
  Q_OBJECT

 public:
  explicit LayoutTabs(QWidget* parent = nullptr);
  // The tabs of `drawing`, "Model" chosen, without telling SheetChosen.
  void ShowSheetsOf(const DxfDrawing& drawing);

 signals:
  // The user chose a tab: a layout's index, or nothing for the model space.
  void SheetChosen(std::optional<size_t> layout);
};

// `canvas` with the tabs above it, in one widget to place where the canvas went.
QWidget* WithTabsAbove(QWidget* canvas, LayoutTabs* tabs);

}  // namespace DXF
