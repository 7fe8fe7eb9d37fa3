/*
 * Runs a text search over the drawing and steps through the hits, asking its owner to show each
 * one. A changed query runs Search, which builds the index if there is none, stores the matches
 * and steps to the first; Step moves the current place, updates the count and emits ShowPlace. The
 * matches are positions in the index, so a change of drawing drops both. The bar also filters its
 * parent's events, to place itself anew when the parent is resized.
 */
#include "viewer/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <new>

namespace DXF {

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName("findBar");
  setAutoFillBackground(true);
  query_ = new QLineEdit(this);
  query_->setObjectName("findQuery");
  query_->setPlaceholderText("Find text");
  query_->setClearButtonEnabled(true);
  query_->setMinimumWidth(180);
  query_->installEventFilter(this);
  count_ = new QLabel(this);
  count_->setObjectName("findCount");
  const auto button = [this](const char* name, const QString& text, const QString& tip) {
    auto* made = new QToolButton(this);
    made->setObjectName(name);
    made->setText(text);
    made->setToolTip(tip);
    made->setAutoRaise(true);
    return made;
  };
  previous_ = button("findPrevious", "▲", "Previous (Shift+Enter, Shift+F3)");
  next_ = button("findNext", "▼", "Next (Enter, F3)");
  close_ = button("findClose", "✕", "Close (Esc)");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(4);
  layout->addWidget(query_, 1);
  layout->addWidget(count_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  layout->addWidget(close_);
  connect(query_, &QLineEdit::textChanged, this, &FindBar::Search);
  connect(previous_, &QToolButton::clicked, this, &FindBar::Previous);
  connect(next_, &QToolButton::clicked, this, &FindBar::Next);
  connect(close_, &QToolButton::clicked, this, &FindBar::Close);
  if (parent) parent->installEventFilter(this);
  hide();
}

// At the top right of what it lies over, as wide as the query needs, narrower on a narrow canvas.
void FindBar::Place() {
  const QWidget* over = parentWidget();
  if (!over) return;
  // Leaves 8 pixels on either side: a hint of 300 over a parent 400 wide gives min(420, 384) =
  // 384, starting at x = 8. A parent narrower than 16 would make the width negative, hence the
  // clamp to 0 below.
  const int width = std::min(sizeHint().width() + 120, over->width() - 16);
  setGeometry(over->width() - width - 8, 8, std::max(width, 0), sizeHint().height());
}

void FindBar::SetDrawing(std::shared_ptr<const PreparedDrawing> drawing) {
  drawing_ = std::move(drawing);
  index_.reset();
  if (isVisible()) Search();
  else matches_ = {}, current_.reset();
}

void FindBar::Open() {
  Place();
  show();
  raise();
  query_->setFocus();
  query_->selectAll();
  // Without an index the query has not been searched in this drawing, as after a change of drawing
  // while the bar was hidden. With one, the earlier matches and place still hold.
  if (!index_ && !Query().isEmpty()) Search();
}

void FindBar::Close() {
  if (isHidden()) return;
  hide();
  emit ShowNothing();
}

QString FindBar::Query() const { return query_->text(); }

// The search follows from textChanged, so setting the text already there starts none.
void FindBar::SetQuery(const QString& query) { query_->setText(query); }

void FindBar::Search() {
  matches_ = {};
  current_.reset();
  hidden_ = false;
  const std::string query = Query().toStdString();
  try {
    if (drawing_ && !index_) index_ = std::make_unique<const TextIndex>(*drawing_);
    if (index_) matches_ = index_->Find(query);
  } catch (const std::bad_alloc&) {
    // With the index gone, the next search tries to build it again.
    index_.reset();
    matches_ = {};
    count_->setText("not enough memory");
    return;
  }
  if (matches_.Places.empty()) {
    ShowCount();
    emit ShowNothing();
    return;
  }
  Step(1);
}

void FindBar::Next() { Step(1); }
void FindBar::Previous() { Step(-1); }

void FindBar::Step(int by) {
  const size_t count = matches_.Places.size();
  if (count == 0 || !index_) return;
  if (!current_) current_ = by > 0 ? 0 : count - 1;
  else current_ = (*current_ + count + size_t(by > 0 ? 1 : count - 1)) % count;
  // Cleared before the signal: the window answers ShowPlace by calling MarkHidden, and clearing
  // afterwards would wipe out its note.
  hidden_ = false;
  ShowCount();
  emit ShowPlace(index_->Places()[matches_.Places[*current_]]);
}

QString FindBar::CountText() const {
  const QString total = matches_.Capped() ? QString("%1+").arg(matches_.Places.size()) : QString::number(matches_.Total);
  return QString("%1 of %2").arg(current_ ? *current_ + 1 : 0).arg(total);
}

void FindBar::MarkHidden(bool hidden) {
  hidden_ = hidden;
  ShowCount();
}

void FindBar::ShowCount() {
  count_->setText(Query().trimmed().isEmpty() ? QString() : CountText() + (hidden_ ? " (hidden layer)" : ""));
}

// Enter finds the next place, Shift+Enter the one before, Esc closes the bar.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  if (watched == query_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Step(shift ? -1 : 1);
        return true;
      case Qt::Key_F3:
        Step(shift ? -1 : 1);
        return true;
      case Qt::Key_Escape:
        Close();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace DXF
