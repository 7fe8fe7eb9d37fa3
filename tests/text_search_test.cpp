// Finding the texts of a drawing, without Qt.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "find_fixture.h"
#include "render/prepared_drawing.h"
#include "view/text_search.h"

using namespace DXF;

namespace {

// Failed expectations are reported without ending the test, since a function that returns a value
// cannot use ASSERT. The first problem's message is read only when the check fails, so front() is
// not called on an empty list.
std::unique_ptr<PreparedDrawing> Prepare(const std::string& text) {
  fixture::Loaded loaded = fixture::LoadText(text);
  EXPECT_TRUE(loaded.Result.Loaded()) << loaded.Result.Message;
  EXPECT_TRUE(loaded.Drawing.Problems.empty()) << loaded.Drawing.Problems.front().Message;
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
}

struct Hit {
  EntityKind Kind;
  std::string Handle;
  std::string Layer;
  Point At;
  std::string Text;
};

// A match is an index into the places of the text index, and a place refers in turn to its text
// and its layer by number. Both steps are resolved here in the order of the matches, so that
// comparing the result also checks that order.
std::vector<Hit> HitsOf(const PreparedDrawing& drawing, const TextIndex& index, const TextMatches& matches) {
  std::vector<Hit> hits;
  for (const uint32_t p : matches.Places) {
    const TextPlace& place = index.Places()[p];
    hits.push_back({place.Kind, HandleText(place.Handle), std::string(drawing.LayerName(size_t(place.Layer))),
                    place.At, std::string(index.TextOf(place.Text))});
  }
  return hits;
}

}  // namespace

TEST(TextSearch, FindsEachKindInDrawingOrderWhereItIsDrawn) {
  // The drawing must outlive its index: the layer names of the hits are still asked of it after
  // the search.
  const auto drawing = Prepare(fixture::FindDrawing());
  const TextIndex index(*drawing);
  const struct {
    std::string query;
    std::vector<Hit> hits;
  } cases[] = {
      {"v-20",
       {{EntityKind::MText, "A2", "ROOMS", {30, 40}, "Valve V-20\nnext line"},
        {EntityKind::Text, "B1", "ROOMS", {102, 4}, "V-20"},  // layer 0 in a block: the insertion's
        {EntityKind::Attrib, "A4", "ROOMS", {101, 5}, "V-20 attr"},
        {EntityKind::Text, "B1", "ROOMS", {198, 1}, "V-20"}}},
      {"ROOM 2.14",  // the MTEXT's format codes are not its text
       {{EntityKind::Text, "A1", "ROOMS", {10, 20}, "Room 2.14"},
        {EntityKind::MText, "B2", "ROOMS", {110, 10}, "Room 2.14"},
        {EntityKind::MText, "B2", "ROOMS", {195, 5}, "Room 2.14"}}},
      {"2.14 room", {}},  // words in any order: filled below from the case above
      {"inner valve",
       {{EntityKind::Text, "C1", "PIPES", {120, 0}, "valve inner"},
        {EntityKind::Text, "C1", "PIPES", {200, 10}, "valve inner"}}},
      {"12.5", {{EntityKind::Dimension, "A7", "ROOMS", {50, 60}, "12.50"}}},
      {"loose_tag", {{EntityKind::AttDef, "A6", "0", {0, -10}, "LOOSE_TAG"}}},
      {"sight", {{EntityKind::Text, "A8", "OFF", {-50, -50}, "valve out of sight"}}},
      {"CAFÉ ZOË", {{EntityKind::Text, "A9", "0", {0, 80}, "Café Zoë"}}},
      {"cafe", {}},  // accents only as typed
      {"leader NOTE", {{EntityKind::MultiLeader, "AA", "0", {70, 90}, "Leader note"}}},
      {"V-20\nattr", {{EntityKind::Attrib, "A4", "ROOMS", {101, 5}, "V-20 attr"}}},
      {"V-21", {}},
      {"", {}},
      {" \t ", {}},
      {std::string(10'000, 'x'), {}},
      {"\xF0\x9F\x98\x80 \xFF", {}},  // characters in no font, and bytes that are no UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<Hit> expected = c.hits;
    // This row borrows its hits from the second case by position, so a row added ahead of "ROOM
    // 2.14" would give it the wrong ones.
    if (c.query == "2.14 room") expected = cases[1].hits;
    const TextMatches matches = index.Find(c.query);
    // The total is checked apart from the list, because the list can be shorter where hits are
    // capped. The size is then asserted before the loop, which would otherwise read past the end
    // of the expected hits.
    EXPECT_EQ(matches.Total, expected.size());
    const std::vector<Hit> hits = HitsOf(*drawing, index, matches);
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t k = 0; k < hits.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(hits[k].Kind, expected[k].Kind);
      EXPECT_EQ(hits[k].Handle, expected[k].Handle);
      EXPECT_EQ(hits[k].Layer, expected[k].Layer);
      // Places inside blocks get their coordinates through the insertions around them, so they are
      // compared with a tolerance for rounding.
      EXPECT_NEAR(hits[k].At.X, expected[k].At.X, 1e-9);
      EXPECT_NEAR(hits[k].At.Y, expected[k].At.Y, 1e-9);
      EXPECT_EQ(hits[k].Text, expected[k].Text);
    }
  }
}

TEST(TextSearch, PlacesKnowTheirHeightBoxAndWhetherTheirLayerHidesThem) {
  const auto drawing = Prepare(fixture::FindDrawing());
  const TextIndex index(*drawing);
  const TextMatches v20 = index.Find("V-20");
  ASSERT_EQ(v20.Places.size(), 4u);
  // In drawing order the second hit is the text of block B1's first showing, at (102, 4). At a
  // height of 4 its box has to reach up to at least 4 + 4 = 8, and to begin no further right than
  // 102.
  const TextPlace& scaled = index.Places()[v20.Places[1]];
  EXPECT_DOUBLE_EQ(scaled.Height, 4);  // 2 high, inserted twice as large
  ASSERT_FALSE(scaled.Bounds.Empty());
  EXPECT_LE(scaled.Bounds.MinX, 102.0 + 1e-9);
  EXPECT_GE(scaled.Bounds.MaxY, 4 + 4 - 1e-9);

  // The text on the layer that is off is found, and hidden; so is what an insertion on a hidden layer draws.
  const TextPlace& off = index.Places()[index.Find("sight").Places.at(0)];
  // The same place is asked about with two sets of layer states and gives two answers. Whether it
  // is hidden is thus decided when asked, not when the index is built.
  EXPECT_TRUE(IsHidden(*drawing, off, drawing->OwnLayerStates()));
  EXPECT_FALSE(IsHidden(*drawing, off, drawing->AllLayers()));
  // Each set starts with all layers shown and hides just one, so that layer alone can account for
  // the answer.
  ShownLayers noRooms = drawing->AllLayers();
  noRooms[size_t(drawing->LayerIndex("ROOMS"))] = LayerShown::Hidden;
  EXPECT_TRUE(IsHidden(*drawing, scaled, noRooms));
  ShownLayers noPipes = drawing->AllLayers();
  noPipes[size_t(drawing->LayerIndex("PIPES"))] = LayerShown::Hidden;
  EXPECT_FALSE(IsHidden(*drawing, scaled, noPipes));
  EXPECT_TRUE(IsHidden(*drawing, index.Places()[index.Find("inner").Places.at(0)], noPipes));
}

TEST(TextSearch, ABlockShownOftenKeepsItsTextOnceAndTheHitsAreCapped) {
  // 12,000 insertions of one block with one text.
  fixture::Pairs entities;
  // Insertion k stands at x = k, which lets the last check tell from a coordinate which insertion
  // a hit came from.
  for (int k = 0; k < 12'000; ++k)
    entities.insert(entities.end(), {{0, "INSERT"}, {2, "B"}, {10, std::to_string(k)}, {20, "0"}});
  // The text is 100,004 characters long, so a copy for each insertion would come to about 1.2
  // billion characters. The word searched for stands at its very end, past the long run of one
  // letter.
  const std::string text = fixture::Dxf(fixture::Concat(
      {{{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"},
        {0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, std::string(100'000, 'a') + " tag"}, {0, "ENDBLK"},
        {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
       entities, {{0, "ENDSEC"}, {0, "EOF"}}}));
  const auto drawing = Prepare(text);
  const TextIndex index(*drawing);
  EXPECT_EQ(index.TextCount(), 1u);
  EXPECT_EQ(index.Places().size(), 12'000u);
  const TextMatches matches = index.Find("TAG");
  EXPECT_EQ(matches.Total, 12'000u);
  // The total counts every hit while the list stops at its limit. With the insertions in order,
  // the last one kept must be number kMostKept - 1, which shows that the first hits are kept and
  // not some others.
  EXPECT_EQ(matches.Places.size(), TextMatches::kMostKept);
  EXPECT_TRUE(matches.Capped());
  EXPECT_DOUBLE_EQ(index.Places()[matches.Places.back()].At.X, double(TextMatches::kMostKept - 1));
}

// No single offset turns a capital into its small letter. Ā (U+0100) is even and followed by ā, Ĺ
// (U+0139) is odd and followed by ĺ, and ĸ (U+0138) between those two runs has no capital. Ÿ
// (U+0178) folds back to ÿ (U+00FF), in another block altogether.
TEST(FoldCase, CapitalsOfEachScriptBecomeSmallAndNothingElseChanges) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"ABC xyz 09-_", "abc xyz 09-_"},
      {"ÀÉÎÕÜÞ ×", "àéîõüþ ×"},  // the multiplication sign is no letter
      {"ĀĂĹŁŃŽŸ ĸ", "āăĺłńžÿ ĸ"},
      {"ΑΒΓΩ Ά", "αβγω Ά"},  // the accented Greek capitals lie beyond the letters folded
      {"ЖЁЯ", "жёя"},
      {"\xC3", "\xC3"},          // a sequence cut short
      {"\xFF\xFE", "\xFF\xFE"},  // no UTF-8
      {"😀", "😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
}
