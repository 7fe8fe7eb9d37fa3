#pragma once

// MULTILEADER (MLEADER too), in world coordinates. Every group it keeps is
// repeated, in file order: the same codes mean different terms inside its
// context data, its leaders and their lines, which open with these markers
// and close with "}" (dxf/mleader_content.h).

#include <string_view>

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct KindLayout;

namespace MultiLeaderPositions {
inline constexpr int ContextOpen = 300, ContextClose = 301, LeaderOpen = 302, LeaderClose = 303,
                     TextOrLineOpen = 304, LineClose = 305;
inline constexpr std::string_view ContextMarker = "CONTEXT_DATA{", LeaderMarker = "LEADER{",
                                  LineMarker = "LEADER_LINE{";
}

KindLayout MultiLeaderKindLayout();

}  // namespace DXF
