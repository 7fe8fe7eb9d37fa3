#include "viewer/properties_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace DXF {

PropertiesPanel::PropertiesPanel(QWidget* parent) : QGroupBox("Properties", parent) {
  setObjectName("propertiesPanel");
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("propertiesTree");
  tree_->setColumnCount(2);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setSelectionMode(QAbstractItemView::NoSelection);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(true);
  tree_->setToolTip("Click an entity to see what it is; Ctrl+C copies this list");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(tree_);
  Clear();
}

void PropertiesPanel::Show(std::vector<PropertyLine> lines) {
  lines_ = std::move(lines);
  tree_->clear();
  for (const PropertyLine& line : lines_) {
    auto* item = new QTreeWidgetItem(tree_, {QString::fromStdString(line.Name), QString::fromStdString(line.Value)});
    // A long text (an MTEXT's) shows in full where its line is hovered.
    item->setToolTip(1, item->text(1));
  }
}

void PropertiesPanel::Clear() {
  lines_.clear();
  tree_->clear();
  auto* hint = new QTreeWidgetItem(tree_, {"Click an entity to see its properties"});
  hint->setFirstColumnSpanned(true);
  hint->setDisabled(true);
}

QString PropertiesPanel::Text() const { return QString::fromStdString(PropertiesText(lines_)); }

void PropertiesPanel::Copy() const {
  if (!lines_.empty()) QApplication::clipboard()->setText(Text());
}

}  // namespace DXF
