#include "viewer/layout_tabs.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace DXF {

LayoutTabs::LayoutTabs(QWidget* parent) : QTabBar(parent) {
  setObjectName("LayoutTabs");
  setDocumentMode(true);
  setExpanding(false);
  setUsesScrollButtons(true);
  setVisible(false);
  connect(this, &QTabBar::currentChanged, this, [this](int index) {
    if (index < 0) return;
    emit SheetChosen(index == 0 ? std::nullopt : std::optional<size_t>(size_t(index - 1)));
  });
}

void LayoutTabs::ShowSheetsOf(const DxfDrawing& drawing) {
  const QSignalBlocker quiet(this);
  while (count() > 0) removeTab(0);
  addTab(tr("Model"));
  for (const DxfLayout& layout : drawing.Layouts) addTab(QString::fromStdString(layout.Name));
  setCurrentIndex(0);
  setVisible(!drawing.Layouts.empty());
}

QWidget* WithTabsAbove(QWidget* canvas, LayoutTabs* tabs) {
  auto* both = new QWidget(canvas->parentWidget());
  auto* column = new QVBoxLayout(both);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(tabs);
  column->addWidget(canvas, 1);
  return both;
}

}  // namespace DXF
