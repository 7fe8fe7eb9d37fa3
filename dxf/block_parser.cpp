#include "dxf/block_parser.h"

#include "dxf/entity_parser.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// The block's own groups, up to its first 0 group; false when the text ends.
bool ReadBlockHeader(PairReader& pairs, DxfBlock& block, bool& named, ProblemLog& log) {
  DxfPair pair;
  for (;;) {
    const PairStatus status = pairs.Next(pair);
    if (status == PairStatus::End) return false;
    if (status != PairStatus::Ok) {
      log.Add(pair.Line, DescribeBadPair(status, pair));
      if (status == PairStatus::MissingValue) return false;
      pairs.SkipToNextCodeZero();
      continue;
    }
    if (pair.Code == 0) {
      pairs.PutBack(pair);
      return true;
    }
    if (pair.Code == 2) {
      block.Name = UpperAscii(pair.Value.find('\\') == std::string_view::npos ? std::string(pair.Value)
                                                                               : DecodeUnicodeEscapes(pair.Value));
      named = true;
    }
  }
}

}  // namespace

bool ReadBlock(PairReader& pairs, DxfBlock& block, ProblemLog& log, int64_t blockLine) {
  const bool wasInBlock = log.InBlock;
  log.InBlock = true;
  bool named = false;
  bool complete = ReadBlockHeader(pairs, block, named, log);
  if (!named) log.Add(blockLine, "the block at line " + std::to_string(blockLine) + " has no name (group 2)");
  if (complete) complete = ReadEntityList(pairs, block.Entities, log);
  DxfPair pair;
  if (complete && pairs.Next(pair) == PairStatus::Ok && EqualsIgnoringAsciiCase(pair.Value, "ENDBLK")) {
    complete = SkipToCodeZero(pairs, log);
  } else {
    if (complete) pairs.PutBack(pair);
    log.Add(complete ? pair.Line : pairs.LineNumber(),
            "the block \"" + block.Name + "\" at line " + std::to_string(blockLine) + " has no ENDBLK");
  }
  log.InBlock = wasInBlock;
  return complete;
}

bool ParseBlock(const std::vector<std::string>& lines, DxfBlock& block, std::vector<LoadProblem>* problems) {
  std::vector<LoadProblem> ignored;
  int64_t unlisted = 0;
  ProblemLog log(problems ? *problems : ignored, unlisted);
  const std::string text = JoinLines(lines, "ENDBLK");
  PairReader pairs(text);
  ReadBlock(pairs, block, log, 0);
  return true;
}

}  // namespace DXF
