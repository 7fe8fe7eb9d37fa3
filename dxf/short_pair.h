#pragma once

// The fast path of the pair reader: the common pair, read a word at a time.
// Inline, as the pair reader calls it for every group of a file; each trick is
// checked against the general line-by-line reading by a differential test.

#include <bit>
#include <cstdint>

#include "dxf/byte_words.h"
#include "dxf/dxf_pair.h"
#include "dxf/line_reader.h"
#include "dxf/text.h"

namespace DXF {

namespace short_pair {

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

}  // namespace short_pair

// The common pair, read from one to three sixteen-byte looks at the text: a
// short plain code line and a value line that ends within 32 bytes of its
// start (CAD programs write coordinates of 17 characters and more), well
// inside the text. False, with nothing read, for any other.
// The pair is written field by field, for the reason PairReader::PutBack gives.
inline bool ReadShortPair(LineReader& lines, DxfPair& pair) {
  using namespace short_pair;
  if (lines.BytesLeft() < 48) return false;
  const char* const p = lines.Cursor();
  const uint32_t ends = words::LineEndsInSixteen(p);
  const unsigned codeLength = ends ? static_cast<unsigned>(std::countr_zero(ends)) : 16;
  int code;
  if (codeLength > 7 || !ShortGroupCode(words::LoadEight(p), codeLength, code)) return false;
  const unsigned valueStart = codeLength + LineEndLength(p + codeLength);
  // The value starts within ten bytes of `p`, and its line end lies within 42.
  const char* const value = p + valueStart;
  unsigned valueLength;
  if (const uint32_t valueEnds = ends >> valueStart) {
    valueLength = static_cast<unsigned>(std::countr_zero(valueEnds));
  } else if (const uint32_t nextEnds = words::LineEndsInSixteen(value)) {
    valueLength = static_cast<unsigned>(std::countr_zero(nextEnds));
  } else if (const uint32_t lastEnds = words::LineEndsInSixteen(value + 16)) {
    valueLength = 16 + static_cast<unsigned>(std::countr_zero(lastEnds));
  } else {
    return false;
  }
  pair.Line = lines.LineNumber() + 1;
  pair.Code = code;
  pair.Value = TrimSpaces(std::string_view(value, valueLength));
  lines.Advance(valueStart + valueLength + LineEndLength(value + valueLength), 2);
  return true;
}

}  // namespace DXF
