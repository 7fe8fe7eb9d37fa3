#pragma once

#include <QStyledItemDelegate>

namespace DXF {

// Item data the panel's lists draw besides an item's text, which stays the
// bare name so that typing a name finds it.
inline constexpr int kPathRole = Qt::UserRole;        // the folder or file an item stands for
inline constexpr int kIndentRole = Qt::UserRole + 2;  // the folder's depth
inline constexpr int kAsideRole = Qt::UserRole + 3;   // grey text at the right edge (a file's size)

// Draws an item indented by its depth, with its aside text right-aligned
// (the name is cut short before it rather than the list scrolling sideways).
// A name cut short shows whole as the item's tooltip.
class ListItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The width an item's aside text takes at the right edge, with its margins; 0 for none.
  static int AsideWidth(const QFontMetrics& metrics, const QString& aside);

 private:
  static int IndentOf(const QModelIndex& index);
  // Whether the item's name is drawn whole in the room `option` gives it.
  bool NameFits(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace DXF
