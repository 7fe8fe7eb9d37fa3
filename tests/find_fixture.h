#pragma once

// A small drawing with a text in each kind that shows one, at the top level
// and in blocks inserted twice and nested: what the find tests search.

#include <string>

#include "dxf_fixture.h"

namespace fixture {

// Layer OFF is off. Block TAG holds a text "V-20" at (1, 2) of height 2 on
// layer 0, an MTEXT "Room 2.14" written with format codes and an insertion
// of INNER at (10, 0), which holds "valve inner" at its origin on layer
// PIPES. Block *D1 is a dimension's picture, its measured text "12.50" at
// (50, 60). At the top level, in this order: a TEXT, an MTEXT, TAG inserted
// at (100, 0) twice as large with an ATTRIB, TAG at (200, 0) turned a
// quarter, an ATTDEF, the dimension, a TEXT on the layer that is off, a
// TEXT with accents, a MULTILEADER.
inline std::string FindDrawing() {
  const Pairs layers = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                        {0, "LAYER"},   {2, "ROOMS"},  {62, "3"},    {0, "LAYER"},
                        {2, "OFF"},     {62, "-2"},    {0, "LAYER"}, {2, "PIPES"},
                        {62, "5"},      {0, "ENDTAB"}, {0, "ENDSEC"}};
  const Pairs blocks = {
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {2, "TAG"}, {70, "0"}, {10, "0"}, {20, "0"},
      {0, "TEXT"}, {5, "B1"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2"}, {1, "V-20"},
      {0, "MTEXT"}, {5, "B2"}, {8, "0"}, {10, "5"}, {20, "5"}, {40, "1"}, {1, "\\fArial|b1;Room {\\H2;2.14}"},
      {0, "INSERT"}, {5, "B3"}, {8, "0"}, {2, "INNER"}, {10, "10"}, {20, "0"},
      {0, "ENDBLK"},
      {0, "BLOCK"}, {2, "INNER"}, {70, "0"}, {10, "0"}, {20, "0"},
      {0, "TEXT"}, {5, "C1"}, {8, "PIPES"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "valve inner"},
      {0, "ENDBLK"},
      {0, "BLOCK"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"},
      {0, "MTEXT"}, {5, "D2"}, {8, "0"}, {10, "50"}, {20, "60"}, {40, "1"}, {1, "12.50"},
      {0, "ENDBLK"},
      {0, "ENDSEC"}};
  const Pairs entities = {
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "TEXT"}, {5, "A1"}, {8, "ROOMS"}, {10, "10"}, {20, "20"}, {40, "2.5"}, {1, "Room 2.14"},
      {0, "MTEXT"}, {5, "A2"}, {8, "ROOMS"}, {10, "30"}, {20, "40"}, {40, "1"}, {1, "{\\C1;Valve} V-20\\Pnext line"},
      {0, "INSERT"}, {5, "A3"}, {8, "ROOMS"}, {66, "1"}, {2, "TAG"}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "2"},
      {0, "ATTRIB"}, {5, "A4"}, {8, "ROOMS"}, {10, "101"}, {20, "5"}, {40, "1"}, {1, "V-20 attr"}, {2, "T"}, {70, "0"},
      {0, "SEQEND"}, {8, "ROOMS"},
      {0, "INSERT"}, {5, "A5"}, {8, "ROOMS"}, {2, "TAG"}, {10, "200"}, {20, "0"}, {50, "90"},
      {0, "ATTDEF"}, {5, "A6"}, {8, "0"}, {10, "0"}, {20, "-10"}, {40, "1"}, {1, ""}, {2, "LOOSE_TAG"}, {3, "?"}, {70, "0"},
      {0, "DIMENSION"}, {5, "A7"}, {8, "ROOMS"}, {2, "*D1"}, {10, "0"}, {20, "0"}, {70, "0"},
      {0, "TEXT"}, {5, "A8"}, {8, "OFF"}, {10, "-50"}, {20, "-50"}, {40, "1"}, {1, "valve out of sight"},
      {0, "TEXT"}, {5, "A9"}, {8, "0"}, {10, "0"}, {20, "80"}, {40, "1"}, {1, "Café Zoë"},
      {0, "MULTILEADER"}, {5, "AA"}, {8, "0"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"}, {10, "0"},
      {20, "0"}, {41, "1"}, {140, "1"}, {290, "1"}, {304, "Leader note"}, {12, "70"}, {22, "90"}, {13, "1"}, {23, "0"},
      {171, "1"}, {301, "}"},
      {0, "ENDSEC"}, {0, "EOF"}};
  return Dxf(Concat({layers, blocks, entities}));
}

}  // namespace fixture
