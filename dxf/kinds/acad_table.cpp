/*
 * Lays out ACAD_TABLE with group 2 as its repeated code, and has CheckTable refuse a table that
 * has none.
 */
#include "dxf/kinds/acad_table.h"

#include <cassert>
#include <optional>
#include <string>

#include "dxf/entity_kind.h"
#include "dxf/drawing_model.h"

namespace DXF {

namespace {

// A table draws the block its first group 2 names.
std::optional<std::string> CheckTable(const DxfEntity& table) {
  if (RepeatedGroupsOf(table).empty()) return "it names no block (2)";
  // Repeated values follow the fixed ones, so the first group 2 sits at index kCount.
  assert(table.Values[AcadTablePositions::BlockName].Code == 2);
  return std::nullopt;
}

}  // namespace

KindLayout AcadTableKindLayout() {
  return CheckedBy(MakeKindLayout(EntityKind::AcadTable, "ACAD_TABLE", AcadTablePositions::kFixed, {2},
                                  int(AcadTablePositions::BlockName)),
                   CheckTable);
}

}  // namespace DXF
