#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"

// Searches over collected lines and over group lists.
namespace DXF {

// Index of the first line at or after `from` that equals `text`, or -1.
int32_t FindLineFrom(const std::vector<std::string>& lines, int32_t from, std::string_view text);

// The value of the last (GroupValue) or first (FirstGroupValue) group with
// `code`; the number 0 when there is none.
Value GroupValue(std::span<const DxfGroup> groups, int code);
Value FirstGroupValue(std::span<const DxfGroup> groups, int code);

// Index of the next code line "10" whose code line two places on is "20",
// looking at code positions after `from`; -1 when no such pair follows.
int32_t NextCoordinateGroup(const std::vector<std::string>& lines, int32_t from);
// As NextCoordinateGroup, but when code lines "1" (the text string) come
// before the pair, the index of the last of them.
int32_t NextTextGroup(const std::vector<std::string>& lines, int32_t from);

}  // namespace DXF
