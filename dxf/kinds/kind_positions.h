#pragma once

// How a kind declares its fixed positions: once, as a list of
// P(Name, code[, default[, kTrailing]]) entries in file order, from which
// PELLORIN_DECLARE_POSITIONS makes both the names code reads them by
// (KindPositions::Name, from 0 up) and the positions its layout is made of
// (KindPositions::kFixed), checked as it compiles. A kind's header holds the
// list; its .cpp makes the layout of it (MakeKindLayout, entity_kind.h).

#include <array>
#include <cstddef>
#include <cstdint>

namespace DXF {

// Group codes 0 to 1071 can be given a position; higher ones are never kept.
inline constexpr int kGroupCodeLimit = 1072;

// One fixed position: the group code read into it (-1: left empty) and the
// number it holds when the entity has no such group.
struct FixedPosition {
  int Code = -1;
  double Default = 0;
  // A trailing position is stored only once a group sets it, or a repeated
  // group follows: most entities leave it at its default, and four or five
  // values fit inside the entity without an allocation.
  bool Trailing = false;
};
inline constexpr bool kTrailing = true;

// What MakeKindLayout asserts, known as the kind compiles: each code below
// kGroupCodeLimit and kept once, the extrusion's 210 followed by 220 and
// 230, no position held from the start after a trailing one (an entity
// holds its leading positions, StartValues), and few enough positions for a
// slot of the layout to name each.
template <size_t N>
constexpr bool WellFormedPositions(const std::array<FixedPosition, N>& positions) {
  if (N > 127) return false;
  bool trailing = false;
  for (size_t p = 0; p < N; ++p) {
    const int code = positions[p].Code;
    if (code >= kGroupCodeLimit || code < -1) return false;
    for (size_t q = 0; q < p; ++q)
      if (code >= 0 && positions[q].Code == code) return false;
    if (code == 210 && !(p + 2 < N && positions[p + 1].Code == 220 && positions[p + 2].Code == 230)) return false;
    if (trailing && !positions[p].Trailing) return false;
    trailing = positions[p].Trailing;
  }
  return true;
}

}  // namespace DXF

// The extrusion direction, (0, 0, 1) unless the entity gives one; held once given.
#define PELLORIN_EXTRUSION(P)            \
  P(ExtrusionX, 210, 0, ::DXF::kTrailing) \
  P(ExtrusionY, 220, 0, ::DXF::kTrailing) \
  P(ExtrusionZ, 230, 1, ::DXF::kTrailing)

#define PELLORIN_POSITION_NAME(name, ...) name,
#define PELLORIN_POSITION_CONSTANT(name, ...) inline constexpr size_t name = static_cast<size_t>(Index::name);
#define PELLORIN_POSITION_VALUE(name, ...) ::DXF::FixedPosition{__VA_ARGS__},

// The namespace `space` with the list's names as positions (size_t, from 0
// up, as an enumeration counts them), their count (kCount) and the
// positions' codes and defaults (kFixed).
#define PELLORIN_DECLARE_POSITIONS(space, list)                                                     \
  namespace space {                                                                                 \
  enum class Index : size_t { list(PELLORIN_POSITION_NAME) Count };                                 \
  list(PELLORIN_POSITION_CONSTANT)                                                                  \
  inline constexpr size_t kCount = static_cast<size_t>(Index::Count);                               \
  inline constexpr std::array<::DXF::FixedPosition, kCount> kFixed = {{list(PELLORIN_POSITION_VALUE)}}; \
  static_assert(::DXF::WellFormedPositions(kFixed), #space ": a code twice, out of range or out of order"); \
  }
