#include "dxf/block_parser.h"

#include <iterator>
#include <optional>
#include <string>

#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// A base coordinate that is no finite number is reported and left at 0, so
// that every insertion of the block still lands somewhere.
void ReadBaseCoordinate(const DxfPair& pair, double& coordinate, ProblemLog& log) {
  if (const std::optional<double> number = ParsePlainNumber(pair.Value)) coordinate = *number;
  else log.Add(pair.Line, "the block's base point (group " + std::to_string(pair.Code) + ") is no finite number");
}

// The block's own groups, up to its first 0 group; false when the text ends.
bool ReadBlockHeader(PairReader& pairs, DxfBlock& block, bool& named, ProblemLog& log) {
  DxfPair pair;
  while (NextGoodPair(pairs, log, pair)) {
    if (pair.Code == 0) {
      pairs.PutBack(pair);
      return true;
    }
    if (pair.Code == 2) {
      block.Name = NameFromValue(pair.Value);
      named = true;
    } else if (pair.Code == 10 || pair.Code == 20) {
      ReadBaseCoordinate(pair, pair.Code == 10 ? block.BaseX : block.BaseY, log);
    } else if (pair.Code == 70) {
      const std::optional<double> flags = ParsePlainNumber(TrimSpaces(pair.Value));
      block.Flags = flags && *flags >= 0 && *flags < 65536 ? int(*flags) : 0;
    } else if (pair.Code == 1) {
      block.ExternalPath = std::string(pair.Value);
    }
  }
  return false;
}

}  // namespace

bool ReadBlock(PairReader& pairs, DxfBlock& block, ProblemLog& log, int64_t blockLine,
               std::vector<DxfEntity>& scratch, std::vector<BlockReference>* references,
               SkippedKindCounts* skipped) {
  const bool wasInBlock = log.InBlock;
  log.InBlock = true;
  bool named = false;
  block.Line = blockLine;
  bool complete = ReadBlockHeader(pairs, block, named, log);
  if (!named) log.Add(blockLine, "the block at line " + std::to_string(blockLine) + " has no name (group 2)");
  scratch.clear();
  if (complete) complete = ReadEntityList(pairs, scratch, log, references, skipped);
  block.Entities.assign(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
  // The list ended at a group with code 0, given back: ENDBLK, or what came instead.
  DxfPair pair;
  bool ended = false;
  if (complete) {
    const GroupLookup end = ReadIfCode(pairs, log, 0, pair);
    ended = end == GroupLookup::Found && EqualsIgnoringAsciiCase(pair.Value, "ENDBLK");
    if (ended) complete = SkipToCodeZero(pairs, log);
    else if (end == GroupLookup::Found) pairs.PutBack(pair);
    else complete = end != GroupLookup::TextEnded;
  }
  if (!ended)
    log.Add(complete ? pair.Line : pairs.LineNumber(),
            "the block \"" + block.Name + "\" at line " + std::to_string(blockLine) + " has no ENDBLK");
  log.InBlock = wasInBlock;
  return complete;
}

}  // namespace DXF
