#pragma once

#include <QGroupBox>
#include <vector>

#include "view/entity_properties.h"

class QTreeWidget;

namespace DXF {

// The Properties of the entity picked last, a line a fact, beside the
// layer tree; empty but for a hint when nothing is picked.
class PropertiesPanel : public QGroupBox {
  Q_OBJECT

 public:
  explicit PropertiesPanel(QWidget* parent = nullptr);

  void Show(std::vector<PropertyLine> lines);
  void Clear();
  bool Empty() const { return lines_.empty(); }
  // Its lines as text, "Name: Value" each, for the clipboard; empty for none.
  QString Text() const;
  // Puts Text() on the clipboard, when there is one.
  void Copy() const;

 private:
  QTreeWidget* tree_ = nullptr;
  std::vector<PropertyLine> lines_;
};

}  // namespace DXF
