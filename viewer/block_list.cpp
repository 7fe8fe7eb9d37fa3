/*
 * Shows the drawing and its blocks as rows, each carrying a block index or -1 for the drawing.
 * Clicks, activation and moves of the current row all end in RowChosen, which emits BlockChosen
 * only when the index differs from chosen_. Fill and ShowChosen set chosen_ with the list's
 * signals blocked, so neither emits.
 */
#include "viewer/block_list.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "viewer/list_items.h"

namespace DXF {

namespace {

constexpr int kBlockIndexRole = Qt::UserRole + 4;

// "12 · ×3": what a block holds, and how often it is inserted.
QString CountsText(const BlockSummary& block) {
  return QString("%1 \u00B7 \u00D7%2").arg(block.Entities).arg(block.Insertions);
}

}  // namespace

BlockList::BlockList(QWidget* parent) : QGroupBox("Blocks", parent) {
  setObjectName("frmBlocks");
  list_ = new QListWidget(this);
  list_->setObjectName("BlockList");
  // Parented to the list because setItemDelegate takes no ownership.
  list_->setItemDelegate(new ListItemDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(list_);
  // A click on another row arrives twice, first as a change of current item; RowChosen drops the
  // repeat.
  connect(list_, &QListWidget::itemClicked, this, &BlockList::RowChosen);
  connect(list_, &QListWidget::itemActivated, this, &BlockList::RowChosen);
  // The arrow keys step through the blocks; the list's own changes are made in silence.
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item) RowChosen(item);
  });
  Fill({});
}

void BlockList::Fill(const std::vector<BlockSummary>& blocks) {
  const QSignalBlocker quiet(list_);
  list_->clear();
  auto* drawing = new QListWidgetItem("Drawing");
  drawing->setData(kBlockIndexRole, -1);
  drawing->setToolTip("The model space, as the drawing shows it (Esc)");
  list_->addItem(drawing);
  for (const BlockSummary& block : blocks) {
    auto* item = new QListWidgetItem(QString::fromStdString(block.Name));
    item->setData(kBlockIndexRole, int(block.Index));
    item->setData(kAsideRole, CountsText(block));
    item->setToolTip(QString("%1: %2 entities, inserted %3 times%4")
                         .arg(QString::fromStdString(block.Name))
                         .arg(block.Entities)
                         .arg(block.Insertions)
                         .arg(block.External ? ", an external reference" : ""));
    list_->addItem(item);
  }
  setTitle(blocks.empty() ? QString("Blocks") : QString("Blocks (%1)").arg(blocks.size()));
  // Filling the list anew drops any chosen block without a BlockChosen.
  chosen_ = -1;
  list_->setCurrentRow(0);
}

void BlockList::ShowChosen(int index) {
  const QSignalBlocker quiet(list_);
  chosen_ = index;
  // An index with no row leaves the current row as it was, though chosen_ has taken it.
  for (int row = 0; row < list_->count(); ++row)
    if (list_->item(row)->data(kBlockIndexRole).toInt() == index) list_->setCurrentRow(row);
}

void BlockList::RowChosen(QListWidgetItem* item) {
  const int index = item->data(kBlockIndexRole).toInt();
  if (index == chosen_) return;
  // Stored before the signal, so a slot that asks Chosen() gets the new index.
  chosen_ = index;
  emit BlockChosen(index);
}

}  // namespace DXF
