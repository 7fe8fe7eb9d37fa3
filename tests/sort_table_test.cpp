// SORTENTSTABLE: reading its rows from the OBJECTS section, and the draw
// order it gives entities by their handles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/sort_table.h"
#include "dxf_fixture.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// The file has no ENTITIES section, so the handles in the rows match no entity; the tables are
// checked as they were read.
fixture::Loaded WithObjects(const Pairs& objects) {
  return fixture::LoadText(
      Dxf(Concat({{{0, "SECTION"}, {2, "OBJECTS"}}, objects, {{0, "ENDSEC"}, {0, "EOF"}}})));
}

// Joins the messages so that a test can search for its text without knowing which problem holds
// it.
std::string Report(const fixture::Loaded& loaded) {
  std::string all;
  for (const LoadProblem& p : loaded.Drawing.Problems) all += p.Message + "\n";
  return all;
}

}  // namespace

TEST(SortTable, HandlesAreHexadecimalAndNothingElse) {
  // Sixteen F digits just fill 64 bits, and a seventeenth digit is refused rather than cut off.
  // Zero is no handle. Blanks are accepted around the digits but not between them.
  struct Case {
    const char* text;
    std::optional<uint64_t> handle;
  } cases[] = {{"1F", 0x1F}, {"1f", 0x1F}, {" 2A0 ", 0x2A0}, {"FFFFFFFFFFFFFFFF", UINT64_MAX},
               {"10000000000000000", std::nullopt}, {"0", std::nullopt}, {"", std::nullopt},
               {"1G", std::nullopt}, {"-1", std::nullopt}, {"1 2", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseHandle(c.text), c.handle) << c.text;
}

TEST(SortTable, ItsRowsAreReadAndBadOnesReported) {
  // Rows count only after the subclass marker, so the 5 holding 2B is no sort key. Of the four
  // rows, 3E with 40 and 3F with 10 are kept; XYZ is no handle, and 50 is followed by no 5, which
  // makes the two reported.
  const auto loaded = WithObjects({{0, "DICTIONARY"}, {5, "C"}, {331, "99"}, {5, "1"},
                                   {0, "SORTENTSTABLE"}, {5, "2B"}, {330, "2A"}, {100, "AcDbSortentsTable"},
                                   {330, "1F"}, {331, "3E"}, {5, "40"}, {331, "3F"}, {5, "10"},
                                   {331, "XYZ"}, {5, "11"}, {331, "50"}, {0, "MLINESTYLE"}, {2, "S"}});
  ASSERT_EQ(loaded.Drawing.SortTables.size(), 1u);
  const DxfSortTable& table = loaded.Drawing.SortTables[0];
  EXPECT_EQ(table.Owner, 0x2Au) << "the owner before the subclass marker, not the one after";
  EXPECT_EQ(table.BlockRecord, 0x1Fu) << "the block record is the first 330 after the subclass marker";
  ASSERT_EQ(table.Entries.size(), 2u);
  EXPECT_EQ(table.Entries[0].Entity, 0x3Eu);
  EXPECT_EQ(table.Entries[0].SortKey, 0x40u);
  EXPECT_EQ(table.Entries[1].Entity, 0x3Fu);
  EXPECT_EQ(table.Entries[1].SortKey, 0x10u);
  EXPECT_NE(Report(loaded).find("2 of its rows lack an entity (331) or a sort handle (5)"), std::string::npos)
      << Report(loaded);
  EXPECT_EQ(loaded.Drawing.MlineStyles.size(), 1u) << "the object after it is read too";
}

TEST(SortTable, EntitiesAreDrawnBySortHandleElseTheirOwn) {
  // `order` lists positions in `handles`, not handles. With the wipeout's key the keys are 30, 31,
  // 2F, so position 2 comes first. The entity without a handle goes with the 0x30 before it,
  // giving 2, 0, 1. For the entity named twice, the second key 0x40 would have left the order 0,
  // 1.
  struct Case {
    const char* name;
    std::vector<uint64_t> handles;
    std::vector<DxfSortEntry> rows;
    std::vector<uint32_t> order;
    const char* report;
  } cases[] = {
      {"no rows: the entities' own handles", {0x30, 0x20, 0x40}, {}, {1, 0, 2}, ""},
      {"a wipeout drawn last in the file moved under the walls", {0x30, 0x31, 0x32}, {{0x32, 0x2F}}, {2, 0, 1}, ""},
      {"swapped", {0x30, 0x31}, {{0x30, 0x31}, {0x31, 0x30}}, {1, 0}, ""},
      {"one key twice keeps the file's order", {0x30, 0x31, 0x32}, {{0x32, 0x10}, {0x30, 0x10}}, {0, 2, 1}, ""},
      {"an entity without a handle stays after the one before it", {0x30, 0, 0x20}, {}, {2, 0, 1}, ""},
      {"a row for a missing entity", {0x30, 0x31}, {{0x99, 0x1}}, {0, 1}, "1 of its rows name no entity"},
      {"an entity named twice: its first row counts", {0x30, 0x31}, {{0x31, 0x10}, {0x31, 0x40}}, {1, 0},
       "1 rows name an entity named before"},
      {"no entities", {}, {{0x31, 0x10}}, {}, "1 of its rows name no entity"},
  };
  for (const Case& c : cases) {
    DxfSortTable table;
    table.Entries = c.rows;
    std::string report;
    EXPECT_EQ(DrawOrder(c.handles, table, &report), c.order) << c.name;
    // An empty `report` demands complete silence; otherwise the text needs only to occur somewhere
    // in the report.
    if (*c.report == 0) EXPECT_TRUE(report.empty()) << c.name << ": " << report;
    else EXPECT_NE(report.find(c.report), std::string::npos) << c.name << ": " << report;
  }
}
