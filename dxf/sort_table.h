#pragma once

// SORTENTSTABLE: the order in which the entities of one block record (model
// space, a block) are drawn, by sort handle, so that a wipeout meant to lie
// under walls is drawn before them. The table is read here, and the order
// worked out from the entities' handles by a step of its own (DrawOrder).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DXF {

class PairReader;
class ProblemLog;
struct DxfEntity;

// One row of a table: the entity (331) drawn as if its handle were `SortKey` (5).
struct DxfSortEntry {
  uint64_t Entity = 0;
  uint64_t SortKey = 0;
};

struct DxfSortTable {
  uint64_t Owner = 0;  // the block record (330) whose entities it orders; 0 for none given
  // The 330 of its AcDbSortentsTable part: where CAD programs write that
  // block record, the one before naming the dictionary that holds the
  // table. 0 for none given; where it is not a block record, Owner counts.
  uint64_t BlockRecord = 0;
  std::vector<DxfSortEntry> Entries;  // in file order, rows of a bad handle left out
  int64_t Line = 0;  // of its keyword
  // The name of the block whose record it names, as the loader finds it
  // and insertions name the block ("*Model_Space" for model space); empty
  // where no block record has the handle.
  std::string OwnerName;
};

// A handle as files write it: hexadecimal digits, 1 to 16 of them, in either
// case, spaces around them allowed; nothing for any other text, and for 0,
// which is no entity's.
std::optional<uint64_t> ParseHandle(std::string_view text);

// Reads the groups of one SORTENTSTABLE whose keyword, at `keywordLine`, was
// just read, up to the next 0 group, into `tables`. Each 331 opens a row
// that the 5 after it completes; a row whose handles are not both handles
// is reported and left out. False when the text ends inside.
[[nodiscard]] bool ReadSortTable(PairReader& pairs, ProblemLog& log, int64_t keywordLine,
                                 std::vector<DxfSortTable>& tables);

// The order in which entities whose handles are `handles` (0 for an entity
// without one) are drawn under `table`: their indices, each entity keyed by
// the sort handle the table gives it, else by its own handle, lower keys
// first; an entity without a handle stays just after the one before it, and
// entities of one key keep their order. What of the table does not fit the
// entities (a row naming no entity of them, an entity named twice, whose
// first row counts) is appended to `report`, when given, as one phrase.
std::vector<uint32_t> DrawOrder(std::span<const uint64_t> handles, const DxfSortTable& table,
                                std::string* report = nullptr);

// DrawOrder of the entities of one list (model space's, a block's), an
// insertion's attributes kept just after it: an attribute takes no part of
// the table, and a row naming one names no entity it orders.
std::vector<uint32_t> ListDrawOrder(std::span<const DxfEntity> list, const DxfSortTable& table,
                                    std::string* report = nullptr);

// Whether a sort table's owner is model space's block record.
bool OrdersModelSpace(const DxfSortTable& table);

}  // namespace DXF
