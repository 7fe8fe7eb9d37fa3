#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/byte_words.h"
#include "dxf/drawing_model.h"
#include "dxf/line_reader.h"
#include "dxf/text.h"

namespace DXF {

// One group as it stands in the file: both lines without their spaces at both
// ends, `Line` being the number of the code line.
struct DxfPair {
  int Code = 0;
  std::string_view Value;
  int64_t Line = 0;
};

enum class PairStatus {
  Ok,            // a pair was read
  End,           // the text ended before a code line
  BadCode,       // the code line is not a number; `Value` holds its text
  MissingValue,  // the text ended after a code line
};

// Reads the text as the group pairs of a DXF file, the one place where the
// code/value structure is known. Keywords only count at their place in it.
class PairReader {
 public:
  explicit PairReader(std::string_view text) : lines_(text) {}

  PairStatus Next(DxfPair& pair);
  // Gives back a pair that Next read well, so that the next call returns it again.
  // Field by field, here and in Next: a whole copy would read back in wide
  // loads what was just written in narrow stores, which stalls the processor.
  void PutBack(const DxfPair& pair) {
    putBack_.Code = pair.Code, putBack_.Value = pair.Value, putBack_.Line = pair.Line;
    hasPutBack_ = true;
  }
  // After a bad code line: moves on to the next group with code 0, recognised
  // as a line "0" followed by a line that is not a group code.
  void SkipToNextCodeZero();
  int64_t LineNumber() const { return lines_.LineNumber(); }
  size_t BytesRead() const { return lines_.BytesRead(); }
  size_t BytesLeft() const { return lines_.BytesLeft(); }
  // The end of the text: every pair's value lies before it.
  const char* TextEnd() const { return lines_.TextEnd(); }

 private:
  bool ReadShortPair(DxfPair& pair);

  LineReader lines_;
  DxfPair putBack_;
  bool hasPutBack_ = false;
};

namespace pairs_detail {

// A code line of 1 to 7 characters in the low bytes of `word`, written as
// nearly every file writes it: spaces, then digits. False for anything else
// (a sign, trailing spaces, a number too large), which the general reading handles.
inline bool ShortGroupCode(uint64_t word, unsigned length, int& code) {
  using namespace words;
  const unsigned spaces = FirstFlagged(~BytesEqual(word, ' ') & kHighBits);
  if (spaces >= length || length - spaces > 5) return false;
  const uint64_t digitBytes = LowBytesMask(length) & ~LowBytesMask(spaces);
  if (NonDigitBytes(word) & digitBytes) return false;
  const uint64_t digits = (word ^ (kEachByte * '0')) & digitBytes;
  if (length <= 3) {  // most files write codes in three columns
    const uint64_t columns = digits << (8 * (3 - length));
    code = static_cast<int>((columns & 0xFF) * 100 + ((columns >> 8) & 0xFF) * 10 + ((columns >> 16) & 0xFF));
    return true;
  }
  code = static_cast<int>(DigitsValue(digits, length));
  return code <= 32767;
}

// 2 for a CRLF at `end`, 1 for any other line end.
inline unsigned LineEndLength(const char* end) { return end[0] == '\r' && end[1] == '\n' ? 2 : 1; }

}  // namespace pairs_detail

// The common pair, read from one or two sixteen-byte looks at the text: a
// short plain code line and a value line that ends within sixteen bytes of
// its start, well inside the text. False, with nothing read, for any other.
inline bool PairReader::ReadShortPair(DxfPair& pair) {
  using namespace pairs_detail;
  if (lines_.BytesLeft() < 48) return false;
  const char* const p = lines_.Cursor();
  const uint32_t ends = words::LineEndsInSixteen(p);
  const unsigned codeLength = ends ? static_cast<unsigned>(std::countr_zero(ends)) : 16;
  int code;
  if (codeLength > 7 || !ShortGroupCode(words::LoadEight(p), codeLength, code)) return false;
  const unsigned valueStart = codeLength + LineEndLength(p + codeLength);
  uint32_t valueEnds = ends >> valueStart;
  if (valueEnds == 0) valueEnds = words::LineEndsInSixteen(p + valueStart);
  if (valueEnds == 0) return false;
  const char* const value = p + valueStart;
  const auto valueLength = static_cast<unsigned>(std::countr_zero(valueEnds));
  pair.Line = lines_.LineNumber() + 1;
  pair.Code = code;
  pair.Value = TrimSpaces(std::string_view(value, valueLength));
  lines_.Advance(valueStart + valueLength + LineEndLength(value + valueLength), 2);
  return true;
}

// Inline: the reading loops call it for every group of a file.
inline PairStatus PairReader::Next(DxfPair& pair) {
  if (hasPutBack_) {
    hasPutBack_ = false;
    pair.Code = putBack_.Code, pair.Value = putBack_.Value, pair.Line = putBack_.Line;
    return PairStatus::Ok;
  }
  if (ReadShortPair(pair)) return PairStatus::Ok;
  std::string_view codeLine;
  if (!lines_.ReadLine(codeLine)) return PairStatus::End;
  pair.Line = lines_.LineNumber();
  const auto code = ParseCodeLine(codeLine);
  if (!code) {
    pair.Code = 0;
    pair.Value = TrimSpaces(codeLine);
    return PairStatus::BadCode;
  }
  pair.Code = *code;
  std::string_view valueLine;
  if (!lines_.ReadLine(valueLine)) {
    pair.Value = {};
    return PairStatus::MissingValue;
  }
  pair.Value = TrimSpaces(valueLine);
  return PairStatus::Ok;
}

// The load report while reading: problems with line numbers, at most
// DxfDrawing::kMaxProblems of them listed. Inside a block definition each
// problem is also handed to `OnBlockError` as "ERROR  " and its description.
class ProblemLog {
 public:
  ProblemLog(std::vector<LoadProblem>& problems, int64_t& unlisted) : problems_(problems), unlisted_(unlisted) {}
  void Add(int64_t line, std::string message);

  std::function<void(const std::string&)> OnBlockError;
  bool InBlock = false;
  // Where the block names that INSERT and DIMENSION entities draw are noted
  // with their lines, to be checked once every block is known; may be null.
  struct BlockReference {
    std::string Name;
    int64_t Line;
  };
  std::vector<BlockReference>* References = nullptr;

 private:
  std::vector<LoadProblem>& problems_;
  int64_t& unlisted_;
};

// The next pair that can be read. A code line that is not a number is
// reported and reading goes on at the next group with code 0; false when the
// text ends (a last code line without its value is reported).
bool NextGoodPair(PairReader& pairs, ProblemLog& log, DxfPair& pair);

// Reads the next good pair (as NextGoodPair) when its code is `code`; any
// other pair is left to be read again.
enum class Expected { Found, Other, TextEnded };
Expected ReadIfCode(PairReader& pairs, ProblemLog& log, int code, DxfPair& pair);

// Keeps reading the groups of a record that is being dropped, up to the next
// group with code 0, which is put back. False when the text ends first.
bool SkipToCodeZero(PairReader& pairs, ProblemLog& log);

// The words a message uses for a pair that could not be read.
std::string DescribeBadPair(PairStatus status, const DxfPair& pair);

// How reading the groups of one record (an entity, a table entry) ended.
enum class RecordEnd {
  Closed,     // at the next group with code 0, which is given back
  Dropped,    // the record was malformed and is reported
  TextEnded,  // the text ended inside the record, reported
};

// Reads the groups of a record whose keyword was just read, up to the next
// group with code 0, handing each to `apply`. `apply` gives a description of
// the problem when a group makes the record unusable; the groups that follow
// are then passed over. Problems are reported as `dropped()` followed by
// their description. A template, so that the entity loop stays inline.
template <typename Apply, typename Dropped>
RecordEnd ReadRecordGroups(PairReader& pairs, ProblemLog& log, Dropped&& dropped, Apply&& apply) {
  bool usable = true;
  DxfPair pair;
  for (;;) {
    const PairStatus status = pairs.Next(pair);
    if (status == PairStatus::End) {
      log.Add(pairs.LineNumber(), dropped() + "the file ends inside it");
      return RecordEnd::TextEnded;
    }
    if (status != PairStatus::Ok) {
      log.Add(pair.Line, dropped() + DescribeBadPair(status, pair));
      if (status == PairStatus::MissingValue) return RecordEnd::TextEnded;
      pairs.SkipToNextCodeZero();
      return RecordEnd::Dropped;
    }
    if (pair.Code == 0) {
      pairs.PutBack(pair);
      return usable ? RecordEnd::Closed : RecordEnd::Dropped;
    }
    if (!usable) continue;
    if (auto problem = apply(pair)) {
      log.Add(pair.Line, dropped() + *problem);
      usable = false;
    }
  }
}

}  // namespace DXF
