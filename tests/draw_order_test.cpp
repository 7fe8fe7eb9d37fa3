// Model space and blocks drawn in the order their SORTENTSTABLE gives:
// a wipeout under the lines it is meant to lie under, an insertion moved
// with its attributes, and a table that fits nothing drawn in file order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawn_fixture.h"

using fixture::Concat;
using fixture::Pairs;

namespace {

// Handles of the block records: model space's and that of block "ROOM".
constexpr const char* kModelRecord = "1F";
// The handle is the link between a list and its table: Table() must be given the same text as the
// record in SortedFile, or the table orders nothing.
constexpr const char* kRoomRecord = "2A";

// A file with block records for model space and "ROOM", its blocks and
// entities, and `objects` in its OBJECTS section.
std::string SortedFile(const Pairs& blocks, const Pairs& entities, const Pairs& objects) {
  // These records tie the handle 1F to model space and 2A to ROOM, which is how a table's owner
  // handle leads to a list of entities. ROOM has its record even when `blocks` is empty; the case
  // of a table for an undefined block needs just that.
  const Pairs records = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "BLOCK_RECORD"},
                         {0, "BLOCK_RECORD"}, {5, kModelRecord}, {100, "AcDbSymbolTableRecord"},
                         {100, "AcDbBlockTableRecord"}, {2, "*Model_Space"},
                         {0, "BLOCK_RECORD"}, {5, kRoomRecord}, {100, "AcDbSymbolTableRecord"},
                         {100, "AcDbBlockTableRecord"}, {2, "ROOM"},
                         {0, "ENDTAB"}, {0, "ENDSEC"}};
  // OBJECTS comes after BLOCKS and ENTITIES, so a table is met when the entities it names have
  // already been read.
  return fixture::Dxf(Concat({records, {{0, "SECTION"}, {2, "BLOCKS"}}, blocks, {{0, "ENDSEC"}},
                              {{0, "SECTION"}, {2, "ENTITIES"}}, entities, {{0, "ENDSEC"}},
                              {{0, "SECTION"}, {2, "OBJECTS"}}, objects, {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// A table owned by the block record `owner`, of rows entity → sort handle.
Pairs Table(const std::string& owner, const std::vector<std::pair<std::string, std::string>>& rows) {
  // The owner stands twice, before and after the subclass marker, as 330 does in such an object.
  // Here both are the same; the case "as CAD programs write it" makes them differ, and the one
  // after the marker decides there.
  Pairs table = {{0, "SORTENTSTABLE"}, {5, "2B"}, {330, owner}, {100, "AcDbSortentsTable"}, {330, owner}};
  // In a row, group 5 is the sort handle of the 331 before it, unlike the 5 above, which is the
  // table's own handle. The two must stay in this order.
  for (const auto& [entity, key] : rows) table.insert(table.end(), {{331, entity}, {5, key}});
  return table;
}

// A diagonal from (0,0) to (60,60), which crosses the wipeout below.
Pairs Line(const std::string& handle) {
  return {{0, "LINE"}, {5, handle}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "60"}, {21, "60"}};
}

// The corner (10,10) with edge vectors (40,0) and (0,40) gives a square from 10 to 50 both ways,
// so it hides the middle of the line when drawn later.
Pairs Wipeout(const std::string& handle) {
  return {{0, "WIPEOUT"}, {5, handle}, {8, "0"}, {10, "10"}, {20, "10"}, {11, "40"}, {21, "0"},
          {12, "0"}, {22, "40"}, {13, "1"}, {23, "1"}};
}

// The drawing calls that show what was drawn over what, named by what draws them.
std::vector<std::string> DrawnOrder(const fixture::Drawn& drawn) {
  // Calls of other names are passed over. Each matching call adds a word, so an entity drawn twice
  // would also fail the comparison.
  std::vector<std::string> order;
  for (const DXF::SurfaceCall& call : drawn.surface.Calls) {
    if (call.Name == "Line") order.push_back("line");
    else if (call.Name == "Polygon") order.push_back("wipeout");
    else if (call.Name == "Circle") order.push_back("circle");
    else if (call.Name == "Print" || call.Name == "TextRun") order.push_back("text");
  }
  return order;
}

// Joins the messages, so that a case can look for its words without knowing which problem holds
// them.
std::string Report(const fixture::Drawn& drawn) {
  std::string all;
  for (const DXF::LoadProblem& p : drawn.Problems()) all += p.Message + "\n";
  return all;
}

using Order = std::vector<std::string>;

}  // namespace

// An entity without a row sorts by its own handle: with the one row 31 → 2F the wipeout gets 2F,
// below the line's 30, and is drawn first. Where rows or tables compete, the later one would give
// the line first, so the order shows which was used.
TEST(DrawOrder, ListsAreDrawnAsTheirTablesSay) {
  const Pairs lineThenWipeout = Concat({Line("30"), Wipeout("31")});
  const Pairs room = fixture::Block("ROOM", lineThenWipeout);
  // Placed at the origin without scale or rotation, the block's contents land where the model
  // space cases have them.
  const Pairs insertRoom = {{0, "INSERT"}, {5, "50"}, {8, "0"}, {2, "ROOM"}, {10, "0"}, {20, "0"}};
  struct Case {
    const char* name;
    bool inBlock;  // the line and the wipeout in ROOM, inserted once; else in model space
    Pairs objects;
    Order order;
    const char* report;  // "" for none about the table
  } cases[] = {
      {"no table: the file's order", false, {}, {"line", "wipeout"}, ""},
      {"the wipeout moved under the line", false, Table(kModelRecord, {{"31", "2F"}}), {"wipeout", "line"}, ""},
      {"in a block, by the block's table", true, Table(kRoomRecord, {{"31", "2F"}}), {"wipeout", "line"}, ""},
      {"a block's list is not ordered by model space's table", true, Table(kModelRecord, {{"31", "2F"}}),
       {"line", "wipeout"}, "1 of its rows name no entity"},
      {"model space is not ordered by a block's table", false, Table(kRoomRecord, {{"31", "2F"}}),
       {"line", "wipeout"}, "the block \"ROOM\" it orders is not defined"},
      {"as CAD programs write it: the dictionary, then the block record", false,
       {{0, "SORTENTSTABLE"}, {5, "2B"}, {330, "99"}, {100, "AcDbSortentsTable"}, {330, kModelRecord},
        {331, "31"}, {5, "2F"}},
       {"wipeout", "line"}, ""},
      {"an owner that is no block record", false, Table("99", {{"31", "2F"}}), {"line", "wipeout"},
       "its owner (330) is no block record"},
      {"a row naming no entity is passed over", false, Table(kModelRecord, {{"77", "1"}}), {"line", "wipeout"},
       "1 of its rows name no entity"},
      {"an entity named twice: its first row counts", false, Table(kModelRecord, {{"31", "2F"}, {"31", "40"}}),
       {"wipeout", "line"}, "1 rows name an entity named before"},
      {"the first of two tables of one list counts", false,
       Concat({Table(kModelRecord, {{"31", "2F"}}), Table(kModelRecord, {{"30", "40"}, {"31", "41"}})}),
       {"wipeout", "line"}, ""},
  };
  for (const Case& c : cases) {
    // Outside a block the BLOCKS section stays empty, so ROOM has a record but no definition.
    const std::string file = c.inBlock ? SortedFile(room, insertRoom, c.objects)
                                       : SortedFile({}, lineThenWipeout, c.objects);
    const fixture::Drawn drawn(file, fixture::Square(200, 30, 30));
    EXPECT_EQ(DrawnOrder(drawn), c.order) << c.name;
    const std::string report = Report(drawn);
    // Looks for the table's keyword rather than an empty report, so a problem about something else
    // does not fail the case.
    if (*c.report == 0) EXPECT_EQ(report.find("SORTENTSTABLE"), std::string::npos) << c.name << ": " << report;
    else EXPECT_NE(report.find(c.report), std::string::npos) << c.name << ": " << report;
  }
}

// The attribute has a handle of its own, 41, but is drawn as part of insertion 40, so a row for 41
// must not pull it away.
TEST(DrawOrder, AnInsertionMovesWithItsAttributes) {
  const Pairs block = fixture::Block("TAG", {{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "5"}});
  const Pairs entities = Concat({Line("30"),
                                 {{0, "INSERT"}, {5, "40"}, {8, "0"}, {66, "1"}, {2, "TAG"}, {10, "20"}, {20, "20"},
                                  {0, "ATTRIB"}, {5, "41"}, {8, "0"}, {10, "20"}, {20, "20"}, {40, "5"},
                                  {1, "NAME"}, {2, "N"}, {0, "SEQEND"}, {5, "42"}, {8, "0"}},
                                 Wipeout("50")});
  struct Case {
    const char* name;
    Pairs objects;
    Order order;
  } cases[] = {
      {"the file's order", {}, {"line", "circle", "text", "wipeout"}},
      {"the insertion last, the wipeout first", Table(kModelRecord, {{"40", "60"}, {"50", "10"}}),
       {"wipeout", "line", "circle", "text"}},
      {"a row for the attribute leaves it with its insertion", Table(kModelRecord, {{"40", "60"}, {"41", "1"}}),
       {"line", "wipeout", "circle", "text"}},
  };
  for (const Case& c : cases) {
    const fixture::Drawn drawn(SortedFile(block, entities, c.objects), fixture::Square(200, 30, 30));
    EXPECT_EQ(DrawnOrder(drawn), c.order) << c.name;
  }
}
