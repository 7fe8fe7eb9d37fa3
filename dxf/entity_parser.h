#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/entity_kind.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

// Entities of the kinds read (entity_kind.h). The values of each kind, their
// group codes and defaults are declared in its header under dxf/kinds/.
//
// A position whose group is absent holds the number 0 unless its kind says
// otherwise, the extrusion's z the number 1; of repeated groups at a fixed
// position the last one counts. A kind may also keep groups whose every
// occurrence counts (KindLayout's RepeatedCodes): they follow the fixed
// positions in file order, each with its own group code. Z coordinates are
// never read.
namespace DXF {

// An entity of the layout's kind with every position at its default.
DxfEntity NewEntity(const KindLayout& layout);
// The same, made of a fresh entity in its place.
void StartEntity(DxfEntity& entity, const KindLayout& layout);
// Applies one raw group to an entity being built. Gives a description of the
// problem when the group makes the entity unusable (62 or 39 not a number,
// more than kMostRepeatedGroups repeated groups).
std::optional<std::string> ApplyGroup(DxfEntity& entity, const KindLayout& layout, int code, std::string_view value);

// The dash style CAD programs draw a named linetype with, told by the words
// in its name (DASHED, HIDDEN2, CENTER, DOT, PHANTOM...); solid for any other.
DrawStyle CadLineStyleOf(std::string_view linetype);

// What is wrong with an entity's linetype scale (48) or lineweight (370),
// which then draw as 1 and as SoundLineweight gives; nothing when both are
// sound. Reported once the entity is read.
[[nodiscard]] std::optional<std::string> LineLookProblem(const DxfEntity& entity);

// The true colour 0xRRGGBB a group 420 value gives (an entity's, a layer's);
// nothing for a value that is not a whole number from 0 to 0xFFFFFF.
[[nodiscard]] std::optional<int32_t> TrueColorOf(std::string_view value);

// A block name that an INSERT or DIMENSION draws, with the line of its
// keyword: noted while reading, to be checked once every block is known.
struct BlockReference {
  std::string Name;
  int64_t Line = 0;
};

// Counts an entity keyword that is not read into `skipped`, upper-cased; a
// SEQEND is structure and not counted. Past DxfDrawing::kMostSkippedKinds
// keywords (and for an empty one, or one longer than 32 characters) the
// count goes to DxfDrawing::kOtherKinds.
void CountSkippedKind(SkippedKindCounts& skipped, std::string_view keyword);
// "HATCH ×12, MTEXT ×3": the most frequent first, DxfDrawing::kOtherKinds
// last; empty for none.
std::string DescribeSkippedKinds(const SkippedKindCounts& skipped);

// Reads entities from `pairs` up to the 0 group that ends the list (ENDSEC,
// ENDBLK, BLOCK, SECTION, ENDTAB, TABLE or EOF), which is put back. Entities of
// other kinds are skipped, and counted in `skipped` when given; a malformed
// entity is reported and dropped. The blocks that the entities read draw are
// noted in `references` when given. False when the text ends first. Given
// `stopAt`, a place in the text, the list also ends before the first 0 group
// whose value lies past it, which is put back: a part of a list read on its own.
[[nodiscard]] bool ReadEntityList(PairReader& pairs, std::vector<DxfEntity>& entities, ProblemLog& log,
                                  std::vector<BlockReference>* references = nullptr,
                                  SkippedKindCounts* skipped = nullptr, const char* stopAt = nullptr);

}  // namespace DXF
