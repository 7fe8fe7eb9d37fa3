#pragma once

// A small drawing of one entity of each common kind, and a block inserted
// within a block: what the pick and properties tests click on.

#include <string>

#include "dxf_fixture.h"

namespace fixture {

// LINE 1 (0,0)-(100,0); CIRCLE 2 about (200,100) of radius 20; ARC 3 about
// (300,0) of radius 10 from 0° to 90°; closed LWPOLYLINE 4 through (0,100),
// (40,100), (40,140), (0,140) whose first side bulges outwards by half a
// circle (bulge 1: counter-clockwise, below the side); TEXT 5 "HELLO" at (100,200),
// 10 high; SOLID 6, the triangle (300,100), (340,100), (300,140); INSERT 7
// of OUTER at (150,-40) on layer PARTS, scale 2: OUTER holds LINE B1 from its
// origin to (10,0) on layer 0 and INSERT B2 of INNER at (0,10), which holds
// CIRCLE C1 of radius 2 about its origin. Layer HIDDEN is off and holds LINE
// 8 over LINE 1.
inline std::string PickDrawing() {
  const Pairs layers = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "PARTS"},
                        {62, "3"},      {0, "LAYER"},  {2, "HIDDEN"}, {62, "-1"},  {0, "ENDTAB"}, {0, "ENDSEC"}};
  const Pairs blocks = {
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {2, "OUTER"}, {70, "0"}, {10, "0"}, {20, "0"},
      {0, "LINE"}, {5, "B1"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
      {0, "INSERT"}, {5, "B2"}, {8, "0"}, {2, "INNER"}, {10, "0"}, {20, "10"},
      {0, "ENDBLK"},
      {0, "BLOCK"}, {2, "INNER"}, {70, "0"}, {10, "0"}, {20, "0"},
      {0, "CIRCLE"}, {5, "C1"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"},
      {0, "ENDBLK"},
      {0, "ENDSEC"}};
  const Pairs entities = {
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {5, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"},
      {0, "CIRCLE"}, {5, "2"}, {8, "0"}, {10, "200"}, {20, "100"}, {40, "20"},
      {0, "ARC"}, {5, "3"}, {8, "0"}, {10, "300"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "90"},
      {0, "LWPOLYLINE"}, {5, "4"}, {8, "0"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "100"}, {42, "1"}, {10, "40"},
      {20, "100"}, {10, "40"}, {20, "140"}, {10, "0"}, {20, "140"},
      {0, "TEXT"}, {5, "5"}, {8, "0"}, {10, "100"}, {20, "200"}, {40, "10"}, {1, "HELLO"},
      {0, "SOLID"}, {5, "6"}, {8, "0"}, {10, "300"}, {20, "100"}, {11, "340"}, {21, "100"}, {12, "300"}, {22, "140"},
      {13, "300"}, {23, "140"},
      {0, "INSERT"}, {5, "7"}, {8, "PARTS"}, {2, "OUTER"}, {10, "150"}, {20, "-40"}, {41, "2"}, {42, "2"},
      {0, "LINE"}, {5, "8"}, {8, "HIDDEN"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"},
      {0, "ENDSEC"}, {0, "EOF"}};
  return Dxf(Concat({layers, blocks, entities}));
}

}  // namespace fixture
