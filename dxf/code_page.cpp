#include "dxf/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "dxf/pair_reader.h"
#include "dxf/text.h"

namespace DXF {

namespace {

struct CodePageName {
  std::string_view Dxf;
  const char* Iconv;
};

// The names files give, and glibc's names for the same encodings. Where a
// Microsoft code page extends an older standard (GBK over GB2312, CP949 over
// KS C 5601, CP950 over Big5), the larger one reads both.
constexpr CodePageName kCodePages[] = {
    {"ASCII", "CP1252"},          {"ANSI_874", "CP874"},        {"ANSI_932", "CP932"},
    {"ANSI_936", "GBK"},          {"ANSI_949", "CP949"},        {"ANSI_950", "CP950"},
    {"ANSI_1250", "CP1250"},      {"ANSI_1251", "CP1251"},      {"ANSI_1252", "CP1252"},
    {"ANSI_1253", "CP1253"},      {"ANSI_1254", "CP1254"},      {"ANSI_1255", "CP1255"},
    {"ANSI_1256", "CP1256"},      {"ANSI_1257", "CP1257"},      {"ANSI_1258", "CP1258"},
    {"ANSI_1361", "JOHAB"},       {"DOS437", "CP437"},          {"DOS737", "CP737"},
    {"DOS775", "CP775"},          {"DOS850", "CP850"},          {"DOS852", "CP852"},
    {"DOS855", "CP855"},          {"DOS857", "CP857"},          {"DOS860", "CP860"},
    {"DOS861", "CP861"},          {"DOS862", "CP862"},          {"DOS863", "CP863"},
    {"DOS864", "CP864"},          {"DOS865", "CP865"},          {"DOS866", "CP866"},
    {"DOS869", "CP869"},          {"DOS932", "CP932"},          {"MACINTOSH", "MACINTOSH"},
    {"MAC-ROMAN", "MACINTOSH"},   {"BIG5", "CP950"},            {"GB2312", "GBK"},
    {"KSC5601", "CP949"},         {"JOHAB", "JOHAB"},           {"ISO8859-1", "ISO-8859-1"},
    {"ISO8859-2", "ISO-8859-2"},  {"ISO8859-3", "ISO-8859-3"},  {"ISO8859-4", "ISO-8859-4"},
    {"ISO8859-5", "ISO-8859-5"},  {"ISO8859-6", "ISO-8859-6"},  {"ISO8859-7", "ISO-8859-7"},
    {"ISO8859-8", "ISO-8859-8"},  {"ISO8859-9", "ISO-8859-9"},  {"ISO8859-10", "ISO-8859-10"},
};

// "AC1021" and later.
bool IsUtf8Version(std::string_view version) {
  if (version.size() != 6 || !EqualsIgnoringAsciiCase(version.substr(0, 2), "AC")) return false;
  int number = 0;
  const auto [end, error] = std::from_chars(version.data() + 2, version.data() + 6, number);
  return error == std::errc() && end == version.data() + 6 && number >= 1021;
}

// A conversion descriptor of iconv, closed when it goes.
class IconvHandle {
 public:
  explicit IconvHandle(const char* fromEncoding) : handle_(iconv_open("UTF-8", fromEncoding)) {}
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  ~IconvHandle() {
    if (Valid()) iconv_close(handle_);
  }
  bool Valid() const { return handle_ != Failed(); }
  iconv_t Get() const { return handle_; }

 private:
  static iconv_t Failed() { return reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)); }
  iconv_t handle_;
};

// The output of a conversion, grown as iconv asks for room.
class Utf8Output {
 public:
  explicit Utf8Output(size_t expected) : text_(expected + 16, '\0') {}
  char* Cursor() { return text_.data() + written_; }
  size_t Room() const { return text_.size() - written_; }
  void MoveTo(const char* cursor) { written_ = static_cast<size_t>(cursor - text_.data()); }
  void Grow(size_t atLeast) {
    if (Room() < atLeast) text_.resize(text_.size() + std::max(text_.size(), atLeast));
  }
  void Append(std::string_view bytes) {
    Grow(bytes.size());
    std::memcpy(Cursor(), bytes.data(), bytes.size());
    written_ += bytes.size();
  }
  std::string Take() && {
    text_.resize(written_);
    return std::move(text_);
  }

 private:
  std::string text_;
  size_t written_ = 0;
};

// Whether the first groups that are not comments open a HEADER section.
bool OpensHeader(PairReader& pairs) {
  DxfPair pair;
  PairStatus status;
  while ((status = pairs.Next(pair)) == PairStatus::Ok && pair.Code == 999) {
  }
  if (status != PairStatus::Ok || pair.Code != 0 || !EqualsIgnoringAsciiCase(pair.Value, "SECTION")) return false;
  return pairs.Next(pair) == PairStatus::Ok && pair.Code == 2 && EqualsIgnoringAsciiCase(pair.Value, "HEADER");
}

constexpr size_t kIconvFailed = static_cast<size_t>(-1);

// Writes out what a stateful decoder still holds and returns it to its
// initial state.
void FlushDecoder(iconv_t decoder, Utf8Output& out) {
  for (;;) {
    out.Grow(32);
    char* cursor = out.Cursor();
    size_t room = out.Room();
    const size_t done = iconv(decoder, nullptr, nullptr, &cursor, &room);
    out.MoveTo(cursor);
    if (done != kIconvFailed || errno != E2BIG) return;
    out.Grow(out.Room() + 1);
  }
}

}  // namespace

HeaderEncoding ReadHeaderEncoding(std::string_view bytes) {
  HeaderEncoding found;
  PairReader pairs(bytes);
  if (!OpensHeader(pairs)) return found;
  DxfPair pair;
  std::string_view variable;
  while (pairs.Next(pair) == PairStatus::Ok && pair.Code != 0) {
    if (pair.Code == 9) {
      variable = pair.Value;
    } else if (pair.Code == 1 && EqualsIgnoringAsciiCase(variable, "$ACADVER")) {
      found.Utf8 = IsUtf8Version(pair.Value);
    } else if (pair.Code == 3 && EqualsIgnoringAsciiCase(variable, "$DWGCODEPAGE")) {
      found.CodePage = pair.Value;
      found.CodePageLine = pair.Line;
    }
  }
  return found;
}

const char* IconvNameOfCodePage(std::string_view codePage) {
  for (const CodePageName& name : kCodePages)
    if (EqualsIgnoringAsciiCase(name.Dxf, codePage)) return name.Iconv;
  return nullptr;
}

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* encoding) {
  const IconvHandle decoder(encoding);
  if (!decoder.Valid()) return std::nullopt;
  Utf8Output out(bytes.size() + bytes.size() / 2);
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write there
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* cursor = out.Cursor();
    size_t room = out.Room();
    const size_t done = iconv(decoder.Get(), &in, &inLeft, &cursor, &room);
    out.MoveTo(cursor);
    if (done != kIconvFailed) continue;
    if (errno == E2BIG) {
      out.Grow(out.Room() + 1);
      continue;
    }
    // An invalid sequence, or one the end of the file cuts: its first byte
    // as Windows-1252, and on from the next.
    FlushDecoder(decoder.Get(), out);
    out.Append(Windows1252ToUtf8({in, 1}));
    ++in;
    --inLeft;
  }
  FlushDecoder(decoder.Get(), out);
  return std::move(out).Take();
}

std::optional<std::string> ConvertByHeaderCodePage(std::string_view bytes, std::vector<LoadProblem>& problems) {
  const HeaderEncoding header = ReadHeaderEncoding(bytes);
  if (header.Utf8 || header.CodePage.empty()) return std::nullopt;
  const char* encoding = IconvNameOfCodePage(header.CodePage);
  // The reader's own Windows-1252 is the reading of every other fallback too.
  if (encoding && std::strcmp(encoding, "CP1252") == 0) return std::nullopt;
  std::optional<std::string> converted;
  if (encoding) converted = ConvertToUtf8(bytes, encoding);
  if (converted) return converted;
  const std::string quoted = "the code page \"" + Windows1252ToUtf8(header.CodePage.substr(0, 40)) + "\"";
  const char* reason = encoding ? " cannot be converted on this system" : " is not known";
  problems.push_back({header.CodePageLine, quoted + reason + "; texts are read as Windows-1252"});
  return std::nullopt;
}

}  // namespace DXF
