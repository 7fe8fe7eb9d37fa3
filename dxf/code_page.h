#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"

// The code page of a file written before R2007, which keeps its texts in the
// 8-bit code page its header names rather than in UTF-8.
namespace DXF {

// What the HEADER section says about the encoding of the file's texts.
struct HeaderEncoding {
  std::string CodePage;      // $DWGCODEPAGE as written; empty when the header does not give it
  int64_t CodePageLine = 0;  // the line of its group
  bool Utf8 = false;         // $ACADVER is AC1021 (R2007) or later, whose texts are UTF-8
};

// Reads $ACADVER and $DWGCODEPAGE from a HEADER section that opens the file,
// looking no further than its end. Every code page in question writes ASCII
// as ASCII and no line ends inside a character, so the raw bytes serve.
HeaderEncoding ReadHeaderEncoding(std::string_view bytes);

// The name glibc's iconv gives the DXF code page `codePage` ("ANSI_1251",
// "dos850", in any case); null when the name is not known.
const char* IconvNameOfCodePage(std::string_view codePage);

// `bytes` in the iconv encoding `encoding`, as UTF-8. A byte that does not
// decode is read as Windows-1252. Nothing when iconv cannot convert from
// `encoding` on this system.
std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* encoding);

// The same where the header names a code page other than Windows-1252 that
// converts; nothing where the text is to be read as Windows-1252 (which the
// pair reader decodes value by value), after reporting a code page that does
// not convert.
[[nodiscard]] std::optional<std::string> ConvertByHeaderCodePage(std::string_view bytes,
                                                                 std::vector<LoadProblem>& problems);

}  // namespace DXF
