#pragma once

#include <QGroupBox>
#include <vector>

#include "dxf/block_list.h"

class QListWidget;
class QListWidgetItem;

namespace DXF {

// The panel's list of the drawing's named blocks, below the layer tree: a
// "Drawing" row first, then each block with its entity count and how often
// it is inserted. Choosing a row asks for that block alone, or for the
// drawing again.
class BlockList : public QGroupBox {
  Q_OBJECT

 public:
  explicit BlockList(QWidget* parent = nullptr);

  // The blocks of the drawing just loaded, the "Drawing" row chosen.
  void Fill(const std::vector<BlockSummary>& blocks);
  // The row of block `index` (of DxfDrawing::Blocks) chosen, or the "Drawing"
  // row for -1, without asking for it.
  void ShowChosen(int index);
  // The block shown alone; -1 while the drawing is.
  int Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }

 signals:
  // `index` in DxfDrawing::Blocks, or -1 for the drawing.
  void BlockChosen(int index);

 private:
  void RowChosen(QListWidgetItem* item);

  QListWidget* list_ = nullptr;
  int chosen_ = -1;
};

}  // namespace DXF
