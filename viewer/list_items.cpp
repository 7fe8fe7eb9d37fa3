#include "viewer/list_items.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace DXF {

namespace {

constexpr int kIndentPerLevel = 10;  // logical pixels
constexpr int kDeepestIndent = 12;   // levels; deeper folders line up with it

}  // namespace

int ListItemDelegate::IndentOf(const QModelIndex& index) {
  return std::min(index.data(kIndentRole).toInt(), kDeepestIndent) * kIndentPerLevel;
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem indented = option;
  indented.rect.adjust(IndentOf(index), 0, 0, 0);
  const QString aside = index.data(kAsideRole).toString();
  if (aside.isEmpty()) return QStyledItemDelegate::paint(painter, indented, index);
  indented.rect.adjust(0, 0, -AsideWidth(option.fontMetrics, aside), 0);
  // The selection runs under the aside text as well.
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);
  QStyledItemDelegate::paint(painter, indented, index);
  painter->save();
  painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                               : QPalette::PlaceholderText));
  painter->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, aside);
  painter->restore();
}

int ListItemDelegate::AsideWidth(const QFontMetrics& metrics, const QString& aside) {
  return aside.isEmpty() ? 0 : metrics.horizontalAdvance(aside) + 8;
}

bool ListItemDelegate::NameFits(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  item.rect.adjust(IndentOf(index), 0, -AsideWidth(option.fontMetrics, index.data(kAsideRole).toString()), 0);
  const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, option.widget);
  // The style leaves a margin on each side of the text inside that rectangle.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
  return item.fontMetrics.horizontalAdvance(item.text) <= textRect.width() - 2 * margin;
}

bool ListItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  if (NameFits(option, index)) {
    QToolTip::hideText();
    event->ignore();
    return false;
  }
  QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
  return true;
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.rwidth() += IndentOf(index);
  return size;
}

}  // namespace DXF
