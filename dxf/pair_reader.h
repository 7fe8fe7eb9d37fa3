#pragma once

#include <cstdint>
#include <string>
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

// How the bytes of a text above 0x7F are read.
enum class TextEncoding : uint8_t { Utf8, Windows1252 };

// Reads the text as the group pairs of a DXF file, the one place where the
// code/value structure is known. Keywords only count at their place in it.
//
// A Windows-1252 text is decoded value by value, only where a value holds a
// byte above 0x7F: such a value is given as UTF-8 held by the reader, valid
// until the next pair is read. A keyword (a value of code 0) is always given
// as it stands in the text, as readers find where they are by it; Utf8Keyword
// spells one for the load report.
class PairReader {
 public:
  explicit PairReader(std::string_view text, TextEncoding encoding = TextEncoding::Utf8)
      : lines_(text), nextHighByte_(FirstHighByteBound(encoding)), encoding_(encoding) {}
  // Reads the text on from `start`, a place that Save gave.
  PairReader(std::string_view text, LineReader::Mark start, TextEncoding encoding = TextEncoding::Utf8)
      : PairReader(text, encoding) {
    lines_.Restore(start);
  }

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
  // Where the bytes after `value`, a value that Next gave, may still be read:
  // the end of the text, or the value's own end where it was decoded.
  const char* ReadableEnd(std::string_view value) const {
    return IsDecoded(value) ? value.data() + value.size() : lines_.TextEnd();
  }
  // A value that Next gave, with the spaces written before and after it on
  // its line, which Next leaves out: for texts whose spaces count.
  std::string_view WithItsSpaces(std::string_view value) const;
  TextEncoding Encoding() const { return encoding_; }
  // A keyword as UTF-8: where the text is Windows-1252 and it holds bytes
  // above 0x7F, decoded into room of the reader's, valid until the next call.
  std::string_view Utf8Keyword(std::string_view keyword);

 private:
  bool IsDecoded(std::string_view value) const {
    const auto at = reinterpret_cast<uintptr_t>(value.data()), first = reinterpret_cast<uintptr_t>(decoded_.data());
    return at >= first && at <= first + decoded_.size();
  }
  // No byte above 0x7F lies before it from where values are read on: none in
  // a UTF-8 text; in a Windows-1252 one, none known yet.
  static uintptr_t FirstHighByteBound(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? UINTPTR_MAX : 0;
  }
  static uintptr_t EndOf(std::string_view value) { return reinterpret_cast<uintptr_t>(value.data() + value.size()); }
  // The value of `pair`, which reaches the next byte above 0x7F the reader
  // knows of, decoded where it holds one; the next such byte looked for past it.
  void DecodeHighBytes(DxfPair& pair, bool keyword);

  LineReader lines_;
  DxfPair putBack_;
  bool hasPutBack_ = false;
  uintptr_t nextHighByte_;  // the first byte above 0x7F at or after the values still to come
  TextEncoding encoding_;
  std::string decoded_;  // the last decoded value
  std::string keyword_;  // the last keyword Utf8Keyword decoded
};

// Inline: the reading loops call it for every group of a file.
inline PairStatus PairReader::Next(DxfPair& pair) {
  if (hasPutBack_) {
    hasPutBack_ = false;
    pair.Code = putBack_.Code, pair.Value = putBack_.Value, pair.Line = putBack_.Line;
    return PairStatus::Ok;
  }
  if (ReadShortPair(lines_, pair)) {
    if (EndOf(pair.Value) > nextHighByte_) [[unlikely]]
      DecodeHighBytes(pair, pair.Code == 0);
    return PairStatus::Ok;
  }
  std::string_view codeLine;
  if (!lines_.ReadLine(codeLine)) return PairStatus::End;
  pair.Line = lines_.LineNumber();
  const auto code = ParseCodeLine(codeLine);
  if (!code) {
    pair.Code = 0;
    pair.Value = TrimSpaces(codeLine);
    if (EndOf(pair.Value) > nextHighByte_) DecodeHighBytes(pair, false);
    return PairStatus::BadCode;
  }
  pair.Code = *code;
  std::string_view valueLine;
  if (!lines_.ReadLine(valueLine)) {
    pair.Value = {};
    return PairStatus::MissingValue;
  }
  pair.Value = TrimSpaces(valueLine);
  if (EndOf(pair.Value) > nextHighByte_) DecodeHighBytes(pair, pair.Code == 0);
  return PairStatus::Ok;
}

}  // namespace DXF
