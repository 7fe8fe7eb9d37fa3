#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dxf/byte_words.h"

// Text helpers of the reader. DXF text is handled as UTF-8 throughout; only
// ASCII letters change case.
namespace DXF {

// Spaces only, not tabs. Inline: it runs twice for every group of a file.
inline std::string_view TrimSpaces(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.substr(begin, end - begin);
}
inline char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperAscii(std::string_view text);
void UpperAsciiInPlace(std::string& text);
// Inline: keywords are compared at every group with code 0.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  return true;
}

// A plain decimal number: optional sign, digits with an optional "." and an
// optional exponent. The whole text must be the number, and it must be finite.
std::optional<double> ParsePlainNumber(std::string_view text);
// The same, writing the number to `number` (false when there is none).
bool ReadPlainNumberInGeneral(std::string_view text, double& number);

// The common "-123.456" with at most seven digits before the point and at
// most fifteen after it (CAD programs write up to 16 significant digits),
// eight characters at a time; false for anything else. 24 bytes from `p`
// (past any sign) must be readable. Inline, with the number given through
// a reference: it runs for most groups of a file, and an optional result
// would be passed through memory.
inline bool ReadShortDecimal(const char* p, const char* end, bool negative, double& number) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  static constexpr uint64_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  uint64_t word = words::LoadEight(p);
  const unsigned integerDigits = words::FirstFlagged(words::NonDigitBytes(word));
  if (integerDigits == 8) return false;
  uint64_t mantissa = words::DigitsValue(word ^ (words::kEachByte * '0'), integerDigits);
  p += integerDigits;
  unsigned fractionDigits = 0;
  if (p < end && *p == '.') {
    word = words::LoadEight(++p);
    fractionDigits = words::FirstFlagged(words::NonDigitBytes(word));
    mantissa = mantissa * kScales[fractionDigits] + words::DigitsValue(word ^ (words::kEachByte * '0'), fractionDigits);
    if (fractionDigits == 8) {  // the rest of a long fraction
      word = words::LoadEight(p + 8);
      const unsigned more = words::FirstFlagged(words::NonDigitBytes(word));
      if (more == 8 || integerDigits + 8 + more > 19) return false;  // 19 digits cannot wrap the integer
      mantissa = mantissa * kScales[more] + words::DigitsValue(word ^ (words::kEachByte * '0'), more);
      fractionDigits += more;
    }
    p += fractionDigits;
  }
  // An integer of at most 2^53 is exact as a double, as is 10^k, so one
  // division rounds correctly.
  if (p != end || integerDigits + fractionDigits == 0 || mantissa > (uint64_t{1} << 53)) return false;
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  number = negative ? -value : value;
  return true;
}

// ParsePlainNumber for a text inside a larger buffer of which every byte up
// to `readableEnd` may be read, so that most numbers are read eight
// characters at a time.
inline bool ReadPlainNumber(std::string_view text, const char* readableEnd, double& number) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative || (p < end && *p == '+')) ++p;
  if (readableEnd - p >= 24 && ReadShortDecimal(p, end, negative, number)) return true;
  return ReadPlainNumberInGeneral(text, number);
}
// A code line as it stands in a file: the group code between any spaces, or
// nothing when the line is no such number. One pass, for every group of a file.
inline std::optional<int> ParseCodeLine(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end && *p == ' ') ++p;
  const bool negative = p < end && *p == '-';
  if (negative || (p < end && *p == '+')) ++p;
  const char* const digits = p;
  int code = 0;
  unsigned digit;
  while (p < end && (digit = unsigned(*p) - '0') < 10) {
    code = code * 10 + int(digit);
    if (++p - digits > 5) return std::nullopt;
  }
  if (p == digits) return std::nullopt;
  while (p < end && *p == ' ') ++p;
  if (p != end) return std::nullopt;
  if (negative) code = -code;
  if (code < -32768 || code > 32767) return std::nullopt;
  return code;
}

// The longest prefix of `text` that is a plain decimal number; 0 when none.
double ParseLeadingNumber(std::string_view text);
// Replaces every occurrence of `find`, left to right; a replacement is not
// searched again, so the call always ends.
std::string ReplaceAll(std::string text, std::string_view find, std::string_view replacement);
// %%C (diameter sign), %%P (plus-minus) and %%D (degree sign), in either case.
std::string ExpandTextCodes(std::string text);
// The bytes of the control character (below 0x20, DEL, U+0080 to U+009F in
// UTF-8) at `at` of `text`; 0 for any other character.
size_t ControlCharacterBytes(std::string_view text, size_t at);
// A line of text as it is shown: a tab as a space, other control characters
// (below 0x20, DEL and U+0080 to U+009F) as nothing; the text itself when it
// holds none, else the shown text written into `room`.
std::string_view ShownCharacters(std::string_view text, std::string& room);
// \U+XXXX escapes become their character (UTF-8); malformed ones stay as written.
std::string DecodeUnicodeEscapes(std::string_view text);

// A layer or block name as the model keeps it: \U+XXXX escapes decoded, ASCII upper-cased.
std::string NameFromValue(std::string_view value);

bool IsValidUtf8(std::string_view bytes);
// The first byte above 0x7F from `p` on, or `end`.
const char* FindHighByte(const char* p, const char* end);
// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, uint32_t codePoint);
// The value of a hexadecimal digit in either case, -1 for any other character.
int HexDigit(char c);
// The characters of UTF-8 text: its bytes but for continuation bytes.
inline size_t CountUtf8Characters(std::string_view utf8) {
  size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}
// The next character of UTF-8 text from `at`, which moves past it; a byte
// that starts no well-formed character reads as U+FFFD.
inline char32_t NextUtf8Character(std::string_view text, size_t& at) {
  const auto byte = [&text](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  const int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (trailing == 0 || at + size_t(trailing) > text.size()) return 0xFFFD;
  char32_t c = lead & (0x3F >> trailing);
  for (int k = 0; k < trailing; ++k) {
    if ((byte(at) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(at++) & 0x3F);
  }
  return c;
}
std::string Windows1252ToUtf8(std::string_view bytes);
// The length of `bytes` read as Windows-1252 and written as UTF-8.
size_t Windows1252Utf8Length(std::string_view bytes);
// Writes `bytes`, read as Windows-1252, as UTF-8 at `out`, which has room for
// Windows1252Utf8Length of them; gives the end of what it wrote. Each byte is
// a character of its own, so the parts of a text convert apart.
char* Windows1252ToUtf8Into(std::string_view bytes, char* out);

}  // namespace DXF
