#pragma once

// What a MULTILEADER draws, read from its groups: the terms of its context
// data, its text, its block content and its leaders, each leader a landing
// point with its lines. Its groups are read in file order, as a code means a
// different term in each section ("CONTEXT_DATA{" ... "}", "LEADER{" ... "}",
// "LEADER_LINE{" ... "}").

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dxf/group_list.h"
#include "dxf/mtext_content.h"

namespace DXF {

struct MLeaderPoint {
  double X = 0, Y = 0;
};

// One leader: its lines, each from its first vertex (where the arrowhead
// points) through the others to the landing, then the dog-leg from the
// landing along its direction.
struct MLeaderBranch {
  MLeaderPoint Landing;  // 10/20 of the LEADER section
  bool HasLanding = false;
  MLeaderPoint DoglegDirection;  // 11/21
  double DoglegLength = 0;       // 40
  std::vector<std::vector<MLeaderPoint>> Lines;  // the 10/20 vertices of each LEADER_LINE section
};

// The text content: an MTEXT in all but its entity.
struct MLeaderText {
  std::string String;           // 304, its chunks joined
  MLeaderPoint Location;        // 12/22: where the text is attached
  MLeaderPoint Direction{1, 0};  // 13/23; a zero one gives way to the rotation
  double Rotation = 0;          // 42, radians
  double Width = 0;             // 43: its reference width, 0 for no wrapping
  double LineSpacing = 1;       // 45
  int Attachment = 1;           // 171, 1..9 as MTEXT's
  MTextColor Color;             // 90
};

// The block content: a block placed as an insertion places it.
struct MLeaderBlock {
  std::string Handle;           // 341: the handle of the block's record
  MLeaderPoint Location;        // 15/25
  MLeaderPoint Scale{1, 1};     // 16/26
  double Rotation = 0;          // 46, radians
};

// How the leader lines run (170 after the context data).
enum class MLeaderLineKind : uint8_t { Invisible, Straight, Spline };

struct MLeaderContent {
  double Scale = 1;          // 40 of the context data
  double TextHeight = 0;     // 41 of the context data
  double ArrowheadSize = 0;  // 140 of the context data, in drawing units (42 after it, scaled by 40,
                             // where the context gives none)
  bool HasText = false;      // a 304 text in the context data
  bool HasBlock = false;     // 296 of the context data, with a block handle
  MLeaderText Text;
  MLeaderBlock Block;
  std::vector<MLeaderBranch> Leaders;
  MLeaderLineKind LineKind = MLeaderLineKind::Straight;
  bool Dogleg = true;        // 291 after the context data
  MTextColor LineColor;      // 91 after the context data
};

// The colour a MULTILEADER's colour group (90, 91) gives: its top byte says
// by layer (0xC0), by block (0xC1), a true colour in the low 24 bits (0xC2)
// or a colour number in the low byte (0xC3); any other value is the entity's.
MTextColor MLeaderColorOf(double value);

// Reads the groups of a MULTILEADER, in file order. A group that is not a
// number where one is wanted is passed over; sections that are not closed end
// with the groups. Linear in the number of groups.
MLeaderContent ReadMLeaderContent(std::span<const DxfGroup> groups);

}  // namespace DXF
