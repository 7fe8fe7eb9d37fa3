#include "dxf/text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "dxf/byte_words.h"

namespace DXF {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the plain decimal number at the start of `text`, 0 when none.
size_t NumberPrefixLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Converts a text already known to be a plain decimal number.
std::optional<double> ConvertNumber(std::string_view number) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  UpperAsciiInPlace(upper);
  return upper;
}

void UpperAsciiInPlace(std::string& text) {
  for (char& c : text) c = UpperAsciiChar(c);
}

namespace {

// Clinger's fast path for the common "123.456": digits that make an integer
// of at most 2^53 are exact, as 10^k up to 10^22 is, so one division rounds
// correctly. CAD programs write 16 significant digits, which nearly always fit.
// False where the text is not of that simple form. (These helpers give
// their number through a reference: an optional result would make the
// compiler pass it through memory in the hottest loop of a load.)
bool ReadSimpleDecimal(std::string_view text, double& number) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative || (p < end && *p == '+')) ++p;
  // Digits beyond 19 would wrap the mantissa around, but those are refused anyway.
  uint64_t mantissa = 0;
  unsigned digit;
  const char* const integerStart = p;
  while (p < end && (digit = unsigned(*p) - '0') < 10) mantissa = mantissa * 10 + digit, ++p;
  long digits = p - integerStart, fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* const fractionStart = ++p;
    while (p < end && (digit = unsigned(*p) - '0') < 10) mantissa = mantissa * 10 + digit, ++p;
    fractionDigits = p - fractionStart;
    digits += fractionDigits;
  }
  if (p != end || digits == 0 || digits > 19 || mantissa > (uint64_t{1} << 53)) return false;
  const double value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
  number = negative ? -value : value;
  return true;
}

}  // namespace

bool ReadPlainNumberInGeneral(std::string_view text, double& number) {
  if (ReadSimpleDecimal(text, number)) return true;
  const size_t length = NumberPrefixLength(text);
  if (length == 0 || length != text.size()) return false;
  const auto converted = ConvertNumber(text);
  if (converted) number = *converted;
  return converted.has_value();
}

std::optional<double> ParsePlainNumber(std::string_view text) {
  double number;
  if (ReadPlainNumberInGeneral(text, number)) return number;
  return std::nullopt;
}

double ParseLeadingNumber(std::string_view text) {
  const size_t length = NumberPrefixLength(text);
  if (length == 0) return 0;
  return ConvertNumber(text.substr(0, length)).value_or(0);
}

std::string ReplaceAll(std::string text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return text;
  size_t at = text.find(find);
  if (at == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (; at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + find.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::string ExpandTextCodes(std::string text) {
  if (text.find("%%") == std::string::npos) return text;
  static constexpr struct {
    std::string_view Code;
    std::string_view Character;
  } kCodes[] = {{"%%C", "\u00D8"}, {"%%c", "\u00D8"}, {"%%P", "\u00B1"},
                {"%%p", "\u00B1"}, {"%%D", "\u00B0"}, {"%%d", "\u00B0"}};
  for (const auto& code : kCodes) text = ReplaceAll(std::move(text), code.Code, code.Character);
  return text;
}

size_t ControlCharacterBytes(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  const bool c1 = byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0 &&
                  static_cast<unsigned char>(text[at + 1]) >= 0x80;
  return c1 ? 2 : 0;
}

std::string_view ShownCharacters(std::string_view text, std::string& room) {
  size_t at = 0;
  while (at < text.size() && ControlCharacterBytes(text, at) == 0) ++at;
  if (at == text.size()) return text;
  // `text` may be a view of `room` itself.
  std::string shown(text.substr(0, at));
  while (at < text.size()) {
    if (const size_t control = ControlCharacterBytes(text, at); control > 0) {
      if (text[at] == '\t') shown += ' ';
      at += control;
    } else {
      shown += text[at++];
    }
  }
  room = std::move(shown);
  return room;
}

std::string DecodeUnicodeEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t slash = text.find('\\', i);
    if (slash == std::string_view::npos) break;
    out.append(text.substr(i, slash - i));
    i = slash;
    const bool isEscape = slash + 7 <= text.size() && (text[slash + 1] == 'U' || text[slash + 1] == 'u') &&
                          text[slash + 2] == '+';
    uint32_t codePoint = 0;
    bool valid = isEscape;
    for (size_t k = 3; valid && k < 7; ++k) {
      const int digit = HexDigit(text[slash + k]);
      valid = digit >= 0;
      codePoint = codePoint * 16 + static_cast<uint32_t>(digit);
    }
    if (valid && codePoint != 0 && (codePoint < 0xD800 || codePoint > 0xDFFF)) {
      AppendUtf8(out, codePoint);
      i = slash + 7;
    } else {
      out += '\\';
      i = slash + 1;
    }
  }
  out.append(text.substr(i));
  return out;
}

std::string NameFromValue(std::string_view value) {
  std::string name = value.find('\\') == std::string_view::npos ? std::string(value) : DecodeUnicodeEscapes(value);
  UpperAsciiInPlace(name);
  return name;
}

// Sixteen bytes at a time: the reader of a Windows-1252 text looks from each
// value that holds such a byte to the next one, over most of the text.
const char* FindHighByte(const char* p, const char* end) {
  for (; end - p >= 16; p += 16)
    if (const uint32_t high = words::HighBytesInSixteen(p)) return p + std::countr_zero(high);
  while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Runs of ASCII are the common case: test 64 bytes at a time, then eight.
    const auto* chars = reinterpret_cast<const char*>(p);
    if (end - p >= 64 && words::SixtyFourAscii(chars)) {
      p += 64;
      continue;
    }
    if (end - p >= 8 && (words::LoadEight(chars) & words::kHighBits) == 0) {
      p += 8;
      continue;
    }
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int length;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000;
    else return false;
    if (end - p < length) return false;
    uint32_t codePoint = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (p[k] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
    p += length;
  }
  return true;
}

namespace {

// The UTF-8 spelling of each byte from 0x80 up, read as Windows-1252.
struct HighByteSpelling {
  uint8_t Length;
  char Bytes[3];
};

constexpr std::array<HighByteSpelling, 128> MakeWindows1252Table() {
  // 0x80..0x9F differ from Latin-1; the five unassigned bytes map to themselves.
  constexpr uint16_t kHighControls[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::array<HighByteSpelling, 128> table{};
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    const unsigned codePoint = byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
    HighByteSpelling& spelling = table[byte - 0x80];
    if (codePoint < 0x800) {
      spelling = {2, {static_cast<char>(0xC0 | (codePoint >> 6)), static_cast<char>(0x80 | (codePoint & 0x3F)), 0}};
    } else {
      spelling = {3,
                  {static_cast<char>(0xE0 | (codePoint >> 12)), static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (codePoint & 0x3F))}};
    }
  }
  return table;
}

constexpr std::array<HighByteSpelling, 128> kWindows1252 = MakeWindows1252Table();

}  // namespace

// Eight bytes at a time: a word without a byte of 0x80 and above, the most,
// is counted or copied whole.
size_t Windows1252Utf8Length(std::string_view bytes) {
  size_t length = bytes.size();
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  for (; end - p >= 8; p += 8) {
    for (uint64_t high = words::LoadEight(p) & words::kHighBits; high != 0; high &= high - 1)
      length += kWindows1252[static_cast<unsigned char>(p[std::countr_zero(high) / 8]) - 0x80].Length - 1u;
  }
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x80) length += kWindows1252[byte - 0x80].Length - 1u;
  }
  return length;
}

char* Windows1252ToUtf8Into(std::string_view bytes, char* out) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  auto decodeOne = [&out](char c) {
    if (static_cast<unsigned char>(c) < 0x80) {
      *out++ = c;
      return;
    }
    const HighByteSpelling& spelling = kWindows1252[static_cast<unsigned char>(c) - 0x80];
    out[0] = spelling.Bytes[0], out[1] = spelling.Bytes[1];
    if (spelling.Length == 3) out[2] = spelling.Bytes[2];
    out += spelling.Length;
  };
  for (; end - p >= 8; p += 8) {
    if ((words::LoadEight(p) & words::kHighBits) == 0) {
      std::memcpy(out, p, 8);
      out += 8;
    } else {
      for (int k = 0; k < 8; ++k) decodeOne(p[k]);
    }
  }
  for (; p < end; ++p) decodeOne(*p);
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out(Windows1252Utf8Length(bytes), '\0');
  (void)Windows1252ToUtf8Into(bytes, out.data());
  return out;
}

}  // namespace DXF
