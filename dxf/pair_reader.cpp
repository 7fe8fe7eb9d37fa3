#include "dxf/pair_reader.h"

#include "dxf/text.h"

namespace DXF {

void PairReader::SkipToNextCodeZero() {
  hasPutBack_ = false;
  std::string_view line;
  for (;;) {
    const LineReader::Mark beforeCode = lines_.Save();
    if (!lines_.ReadLine(line)) return;
    if (TrimSpaces(line) != "0") continue;
    const LineReader::Mark beforeValue = lines_.Save();
    if (!lines_.ReadLine(line)) return;
    const std::string_view value = TrimSpaces(line);
    if (!value.empty() && !ParseCodeLine(value)) {
      lines_.Restore(beforeCode);
      return;
    }
    lines_.Restore(beforeValue);  // that line may itself be the "0" we look for
  }
}

void ProblemLog::Add(int64_t line, std::string message) {
  if (InBlock && OnBlockError) OnBlockError("ERROR  " + message);
  if (problems_.size() < DxfDrawing::kMaxProblems) problems_.push_back({line, std::move(message)});
  else ++unlisted_;
}

std::string DescribeBadPair(PairStatus status, const DxfPair& pair) {
  switch (status) {
    case PairStatus::BadCode:
      return "the group code \"" + std::string(pair.Value.substr(0, 40)) + "\" is not a number";
    case PairStatus::MissingValue:
      return "the file ends after a group code, without its value line";
    case PairStatus::End:
      return "the file ends";
    case PairStatus::Ok:
      break;
  }
  return {};
}

bool NextGoodPair(PairReader& pairs, ProblemLog& log, DxfPair& pair) {
  for (;;) {
    const PairStatus status = pairs.Next(pair);
    if (status == PairStatus::Ok) return true;
    if (status == PairStatus::End) return false;
    log.Add(pair.Line, DescribeBadPair(status, pair));
    if (status == PairStatus::MissingValue) return false;
    pairs.SkipToNextCodeZero();
  }
}

Expected ReadIfCode(PairReader& pairs, ProblemLog& log, int code, DxfPair& pair) {
  if (!NextGoodPair(pairs, log, pair)) return Expected::TextEnded;
  if (pair.Code == code) return Expected::Found;
  pairs.PutBack(pair);
  return Expected::Other;
}

bool SkipToCodeZero(PairReader& pairs, ProblemLog& log) {
  DxfPair pair;
  while (NextGoodPair(pairs, log, pair)) {
    if (pair.Code == 0) {
      pairs.PutBack(pair);
      return true;
    }
  }
  return false;
}

}  // namespace DXF
