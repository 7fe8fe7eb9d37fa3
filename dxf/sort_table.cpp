/*
 * Turns the groups of a sort table into rows of entity handle and sort key, and those rows into a
 * drawing order. ReadSortTable parses handles through ParseHandle and keeps a table only when its
 * record closes. DrawOrder then looks up each entity's handle in the rows and sorts indices by the
 * keys found, while ListDrawOrder feeds it the handles of an entity list.
 */
#include "dxf/sort_table.h"

#include <algorithm>
#include <unordered_map>

#include "dxf/drawing_model.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"
#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

std::optional<uint64_t> ParseHandle(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t handle = 0;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                            : -1;
    if (digit < 0) return std::nullopt;
    // Sixteen digits of four bits fill the 64-bit value exactly, so the shift loses nothing; "1F"
    // gives 1 * 16 + 15 = 31.
    handle = handle << 4 | static_cast<uint64_t>(digit);
  }
  if (handle == 0) return std::nullopt;
  return handle;
}

bool ReadSortTable(PairReader& pairs, ProblemLog& log, int64_t keywordLine, std::vector<DxfSortTable>& tables) {
  DxfSortTable table;
  table.Line = keywordLine;
  std::optional<uint64_t> entity;  // of the row opened by a 331
  bool rowOpen = false, subclassed = false;
  size_t badRows = 0;
  const auto prefix = [keywordLine] { return "SORTENTSTABLE at line " + std::to_string(keywordLine) + " dropped: "; };
  const RecordEnd end = ReadRecordGroups(pairs, log, prefix, [&](const DxfPair& pair) -> std::optional<std::string> {
    if (pair.Code == 100) subclassed = true;
    // Before the first 100 group a later 330 replaces an earlier one; after it, the first 330 that
    // parses to a handle stays.
    if (pair.Code == 330 && !subclassed) table.Owner = ParseHandle(pair.Value).value_or(0);
    if (pair.Code == 330 && subclassed && table.BlockRecord == 0) table.BlockRecord = ParseHandle(pair.Value).value_or(0);
    if (pair.Code == 331) {
      badRows += rowOpen;
      entity = ParseHandle(pair.Value);
      // Opened even when the 331 did not parse, so that its 5 closes the row and it is counted bad
      // just once. A 5 outside a row is skipped.
      rowOpen = true;
    } else if (pair.Code == 5 && rowOpen) {
      const std::optional<uint64_t> key = ParseHandle(pair.Value);
      if (entity && key) table.Entries.push_back({*entity, *key});
      else ++badRows;
      rowOpen = false;
    }
    return std::nullopt;
  });
  badRows += rowOpen;
  if (badRows > 0)
    log.Add(keywordLine, "SORTENTSTABLE at line " + std::to_string(keywordLine) + ": " + std::to_string(badRows) +
                             " of its rows lack an entity (331) or a sort handle (5) and are left out");
  if (end == RecordEnd::Closed) tables.push_back(std::move(table));
  return end != RecordEnd::TextEnded;
}

std::vector<uint32_t> DrawOrder(std::span<const uint64_t> handles, const DxfSortTable& table, std::string* report) {
  struct Row {
    uint64_t SortKey = 0;
    bool Met = false;  // an entity has its handle
  };
  std::unordered_map<uint64_t, Row> rows;
  rows.reserve(table.Entries.size());
  size_t repeated = 0;
  // An existing row is left alone by emplace, so the first row of an entity wins and later ones
  // only add to the count.
  for (const DxfSortEntry& entry : table.Entries) repeated += !rows.emplace(entry.Entity, Row{entry.SortKey}).second;
  // Each entity's key; one without a handle takes the key of the one before it.
  std::vector<uint64_t> keys(handles.size());
  uint64_t previous = 0;
  // With handles 10, 0, 20 and a row giving 10 the key 30, the keys are 30, 30, 20 and the order
  // is 2, 0, 1. Entities without a handle at the very front keep key 0 and come first.
  for (size_t k = 0; k < handles.size(); ++k) {
    if (handles[k] != 0) {
      const auto found = rows.find(handles[k]);
      if (found != rows.end()) found->second.Met = true;
      previous = found != rows.end() ? found->second.SortKey : handles[k];
    }
    keys[k] = previous;
  }
  std::vector<uint32_t> order(handles.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint32_t>(k);
  // Stability keeps an entity without a handle behind the one whose key it shares.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  if (report) {
    const size_t unmet = static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const auto& row) { return !row.second.Met; }));
    std::string phrase;
    if (unmet > 0) phrase = std::to_string(unmet) + " of its rows name no entity it orders";
    if (repeated > 0)
      phrase += (phrase.empty() ? "" : "; ") + std::to_string(repeated) + " rows name an entity named before";
    if (!phrase.empty()) *report += (report->empty() ? "" : "; ") + phrase;
  }
  return order;
}

std::vector<uint32_t> ListDrawOrder(std::span<const DxfEntity> list, const DxfSortTable& table, std::string* report) {
  // Attributes keep the initial 0, so each takes the key of the entity before it.
  std::vector<uint64_t> handles(list.size());
  for (size_t k = 0; k < list.size(); ++k)
    if (AttributeRoleOf(list[k].KindId) != AttributeRole::Attribute) handles[k] = list[k].Handle;
  return DrawOrder(handles, table, report);
}

bool OrdersModelSpace(const DxfSortTable& table) { return EqualsIgnoringAsciiCase(table.OwnerName, "*Model_Space"); }

}  // namespace DXF
