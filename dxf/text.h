#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text helpers of the reader. DXF text is handled as UTF-8 throughout; only
// ASCII letters change case.
namespace DXF {

std::string_view TrimSpaces(std::string_view text);  // spaces only, not tabs
std::string UpperAscii(std::string_view text);
void UpperAsciiInPlace(std::string& text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// A plain decimal number: optional sign, digits with an optional "." and an
// optional exponent. The whole text must be the number, and it must be finite.
std::optional<double> ParsePlainNumber(std::string_view text);
// The longest prefix of `text` that is a plain decimal number; 0 when none.
double ParseLeadingNumber(std::string_view text);
// A group code: an optional sign and decimal digits that fit 16 bits.
std::optional<int> ParseGroupCode(std::string_view text);

// Replaces every occurrence of `find`, left to right; a replacement is not
// searched again, so the call always ends.
std::string ReplaceAll(std::string text, std::string_view find, std::string_view replacement);
// %%C (diameter sign), %%P (plus-minus) and %%D (degree sign), in either case.
std::string ExpandTextCodes(std::string text);
// \U+XXXX escapes become their character (UTF-8); malformed ones stay as written.
std::string DecodeUnicodeEscapes(std::string_view text);

bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace DXF
