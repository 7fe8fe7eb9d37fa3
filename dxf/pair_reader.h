#pragma once

#include <cstdint>
#include <string_view>

#include "dxf/dxf_pair.h"
#include "dxf/line_reader.h"
#include "dxf/short_pair.h"
#include "dxf/text.h"

namespace DXF {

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
  // Reads the text on from `start`, a place that Save gave.
  PairReader(std::string_view text, LineReader::Mark start) : lines_(text) { lines_.Restore(start); }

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
  // Where the next line starts; not to be asked while a pair is put back.
  LineReader::Mark Save() const { return lines_.Save(); }
  bool HasPutBack() const { return hasPutBack_; }
  size_t BytesRead() const { return lines_.BytesRead(); }
  size_t BytesLeft() const { return lines_.BytesLeft(); }
  // The end of the text: every pair's value lies before it.
  const char* TextEnd() const { return lines_.TextEnd(); }

 private:
  LineReader lines_;
  DxfPair putBack_;
  bool hasPutBack_ = false;
};

// Inline: the reading loops call it for every group of a file.
inline PairStatus PairReader::Next(DxfPair& pair) {
  if (hasPutBack_) {
    hasPutBack_ = false;
    pair.Code = putBack_.Code, pair.Value = putBack_.Value, pair.Line = putBack_.Line;
    return PairStatus::Ok;
  }
  if (ReadShortPair(lines_, pair)) return PairStatus::Ok;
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

}  // namespace DXF
