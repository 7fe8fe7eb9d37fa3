#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "view/text_search.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace DXF {

// The bar over the canvas that finds the drawing's texts as the user types:
// the count of places found ("3 of 17"), Enter or the arrow buttons for the
// next, Shift+Enter for the one before, each going round at the ends; Esc
// closes it. The window shows each place it asks for (ShowPlace) and says
// whether that one lies on a hidden layer (MarkHidden).
class FindBar : public QWidget {
  Q_OBJECT

 public:
  explicit FindBar(QWidget* parent = nullptr);

  // The drawing searched from now on, nullptr for none: what was found is
  // forgotten, and the query searched anew. Its texts are read once, at the
  // first search.
  void SetDrawing(std::shared_ptr<const PreparedDrawing> drawing);
  // Shows the bar with its text chosen, for typing over.
  void Open();
  void Close();
  // The place after the one shown, or before it; the first or the last when none is.
  void Next();
  void Previous();

  QString Query() const;
  void SetQuery(const QString& query);
  // "3 of 17", "0 of 0", "1 of 10000+": what the count shows.
  QString CountText() const;
  const TextMatches& Matches() const { return matches_; }
  // The index in Matches().Places of the place shown; nothing before the first.
  std::optional<size_t> Current() const { return current_; }
  const TextIndex* Index() const { return index_.get(); }
  // Notes beside the count that the place shown lies on a hidden layer (which the window then shows).
  void MarkHidden(bool hidden);

 signals:
  // Show this place of Index(), found by the query.
  void ShowPlace(const TextPlace& place);
  // Nothing is found, or the bar was closed: the highlight goes, the view stays.
  void ShowNothing();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Search();
  void Step(int by);
  void Place();
  void ShowCount();

  QLineEdit* query_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QToolButton* close_ = nullptr;
  std::shared_ptr<const PreparedDrawing> drawing_;
  std::unique_ptr<const TextIndex> index_;  // of drawing_, once searched
  TextMatches matches_;
  std::optional<size_t> current_;
  bool hidden_ = false;
};

}  // namespace DXF
