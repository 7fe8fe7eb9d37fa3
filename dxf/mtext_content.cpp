#include "dxf/mtext_content.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "dxf/text.h"

namespace DXF {

namespace {

// The characters that may start a code, a group or an escape.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> special{};
  for (int c = 0; c < 0x20; ++c) special[static_cast<size_t>(c)] = true;
  special[0x7F] = true;
  special[0xC2] = true;  // the lead byte of U+0080 to U+00BF, control characters among them
  for (const char c : {'\\', '{', '}', '^', '%'}) special[static_cast<unsigned char>(c)] = true;
  return special;
}();

// An argument ends at ';'; one that runs on longer than this has none, and
// the code is dropped without eating the text after it.
constexpr size_t kLongestArgument = 256;
// A stack (\S) may hold longer parts.
constexpr size_t kLongestStack = 4096;

// A number as codes write it: "2.5", and for \H and \W "0.7x", a factor of
// the current value. Nothing for anything else, or a number that is not finite.
struct CodeNumber {
  double Number = 0;
  bool Relative = false;
};
std::optional<CodeNumber> ReadCodeNumber(std::string_view argument) {
  CodeNumber read;
  if (!argument.empty() && (argument.back() == 'x' || argument.back() == 'X')) {
    read.Relative = true;
    argument.remove_suffix(1);
  }
  const std::optional<double> number = ParsePlainNumber(TrimSpaces(argument));
  if (!number) return std::nullopt;
  read.Number = *number;
  return read;
}

// A family as \f and \F name it: up to the first '|', and for \F (a font
// file) without its extension.
std::string_view FamilyOf(std::string_view argument, bool fontFile) {
  std::string_view family = argument.substr(0, argument.find('|'));
  if (fontFile) {
    const size_t dot = family.rfind('.');
    if (dot != std::string_view::npos) family = family.substr(0, dot);
  }
  return TrimSpaces(family);
}

// Whether a \f argument sets `flag` ('b' or 'i') to 1: "Arial|b1|i0|c0|p34".
bool FontFlag(std::string_view argument, char flag) {
  for (size_t bar = argument.find('|'); bar != std::string_view::npos; bar = argument.find('|', bar + 1))
    if (bar + 2 < argument.size() && argument[bar + 1] == flag) return argument[bar + 2] == '1';
  return false;
}

// The codes that take an argument up to a ';'.
bool TakesArgument(char code) {
  return std::string_view("HWQTACcfFp").find(code) != std::string_view::npos;
}

class MTextReader {
 public:
  MTextReader(std::string_view text, const MTextManner& start)
      : text_(text), nominal_(start.Height), manner_(start) {
    content_.Paragraphs.emplace_back();
  }

  MTextContent Read() {
    while (at_ < text_.size()) {
      const size_t start = at_;
      while (at_ < text_.size() && !kSpecial[static_cast<unsigned char>(text_[at_])]) ++at_;
      if (at_ > start) Emit(text_.substr(start, at_ - start));
      if (at_ < text_.size()) ReadSpecial();
    }
    return std::move(content_);
  }

 private:
  void ReadSpecial() {
    const char c = text_[at_++];
    switch (c) {
      case '\\': ReadCode(); break;
      case '{': OpenGroup(); break;
      case '}': CloseGroup(); break;
      case '^': ReadCaret(); break;
      case '%': ReadPercent(); break;
      case '\n': NewParagraph(); break;
      case '\t': Emit("\t"); break;
      case '\xC2': ReadLatin1Supplement(); break;
      default: break;  // other control characters draw nothing
    }
  }

  // Text in the current manner: a run of its own once the manner changed.
  void Emit(std::string_view text) {
    std::vector<MTextRun>& runs = content_.Paragraphs.back().Runs;
    if (runs.empty() || runs.back().Stack != StackStyle::None || (mannerChanged_ && runs.back().Manner != manner_)) {
      runs.emplace_back();
      runs.back().Manner = manner_;
    }
    mannerChanged_ = false;
    runs.back().Text.append(text);
  }

  void NewParagraph() {
    const MTextParagraph& before = content_.Paragraphs.back();
    MTextParagraph next{{}, before.Alignment, before.FirstIndent, before.LeftIndent, before.RightIndent, before.Tabs};
    content_.Paragraphs.push_back(std::move(next));
  }

  void OpenGroup() {
    if (saved_.size() < kDeepestGroup)
      saved_.push_back(manner_);
    else
      ++unsavedGroups_;
  }

  void CloseGroup() {
    if (unsavedGroups_ > 0) {
      --unsavedGroups_;
    } else if (!saved_.empty()) {
      manner_ = std::move(saved_.back());
      saved_.pop_back();
      mannerChanged_ = true;
    }
  }

  // U+0080 to U+009F are control characters, drawn as nothing; the rest of
  // the block (U+00A0 to U+00BF: "°", "±") stand as written.
  void ReadLatin1Supplement() {
    if (ControlCharacterBytes(text_, at_ - 1) == 2) ++at_;
    else Emit(text_.substr(at_ - 1, 1));
  }

  // ^J and the like: a control character as DXF writes it; "^ " is a caret.
  void ReadCaret() {
    if (at_ >= text_.size()) {
      Emit("^");
      return;
    }
    const char next = text_[at_];
    if (next == ' ') {
      ++at_;
      Emit("^");
    } else if (next >= '@' && next <= '_') {
      ++at_;
      if (next == 'J') NewParagraph();
      if (next == 'I') Emit("\t");
    } else {
      Emit("^");
    }
  }

  // %%c, %%d, %%p, %%%, %%nnn and the %%u and %%o switches; a lone % is text.
  void ReadPercent() {
    if (at_ >= text_.size() || text_[at_] != '%' || at_ + 1 >= text_.size()) {
      Emit("%");
      return;
    }
    const char code = text_[at_ + 1];
    at_ += 2;
    switch (code) {
      case 'c': case 'C': Emit("\u00D8"); return;
      case 'd': case 'D': Emit("\u00B0"); return;
      case 'p': case 'P': Emit("\u00B1"); return;
      case '%': Emit("%"); return;
      case 'u': case 'U': Switch(manner_.Underline, !manner_.Underline); return;
      case 'o': case 'O': Switch(manner_.Overline, !manner_.Overline); return;
      default: break;
    }
    if (code >= '0' && code <= '9') {
      uint32_t number = static_cast<uint32_t>(code - '0');
      for (int k = 0; k < 2 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++k)
        number = number * 10 + static_cast<uint32_t>(text_[at_++] - '0');
      if (number >= 0x20) {
        std::string character;
        AppendUtf8(character, number);
        Emit(character);
      }
    }
  }

  template <typename T>
  void Switch(T& term, T value) {
    if (term == value) return;
    term = value;
    mannerChanged_ = true;
  }

  // The argument of a code, up to its ';', which is consumed; nothing when
  // there is no ';' within `longest` characters.
  std::optional<std::string_view> Argument(size_t longest = kLongestArgument) {
    const size_t end = text_.substr(at_, longest + 1).find(';');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view argument = text_.substr(at_, end);
    at_ += end + 1;
    return argument;
  }

  // The argument of `code` when its ';' is missing, which writers leave out:
  // a number ends at the first character that cannot belong to it (with the
  // 'x' of a relative \H or \W), a font name at the '}' of its group, which
  // is left to close it. Nothing when no argument can be told.
  std::optional<std::string_view> UnclosedArgument(char code) {
    const std::string_view rest = text_.substr(at_, kLongestArgument);
    size_t end = 0;
    if (code == 'f' || code == 'F') {
      end = rest.find('}');
      if (end == std::string_view::npos) return std::nullopt;
    } else if (code == 'p') {
      return std::nullopt;
    } else {
      if (end < rest.size() && (rest[end] == '+' || rest[end] == '-')) ++end;
      while (end < rest.size() && ((rest[end] >= '0' && rest[end] <= '9') || rest[end] == '.')) ++end;
      if ((code == 'H' || code == 'W') && end < rest.size() && (rest[end] == 'x' || rest[end] == 'X')) ++end;
    }
    if (end == 0) return std::nullopt;
    at_ += end;
    return rest.substr(0, end);
  }

  // The argument of `code`: up to its ';', or as far as it can reach without one.
  std::optional<std::string_view> CodeArgument(char code) {
    const size_t semicolon = text_.substr(at_, kLongestArgument + 1).find(';');
    const size_t brace = text_.substr(at_, semicolon).find_first_of("\\{}");
    if (semicolon != std::string_view::npos && (brace == std::string_view::npos || code == 'p'))
      return Argument();
    return UnclosedArgument(code);
  }

  void ReadCode() {
    if (at_ >= text_.size()) return;
    const char code = text_[at_++];
    switch (code) {
      case 'P': case 'N': case 'X': NewParagraph(); return;
      case '~': Emit("\u00A0"); return;
      case '\\': case '{': case '}': Emit(std::string_view(&text_[at_ - 1], 1)); return;
      case 'U': case 'u': ReadUnicode(); return;
      case 'M': case 'm': SkipMultibyte(); return;
      case 'L': Switch(manner_.Underline, true); return;
      case 'l': Switch(manner_.Underline, false); return;
      case 'O': Switch(manner_.Overline, true); return;
      case 'o': Switch(manner_.Overline, false); return;
      case 'K': Switch(manner_.StrikeOut, true); return;
      case 'k': Switch(manner_.StrikeOut, false); return;
      case 'S': ReadStack(); return;
      default: break;
    }
    if (!TakesArgument(code)) return;  // a code this reader does not know: dropped
    const std::optional<std::string_view> argument = CodeArgument(code);
    if (!argument) return;
    switch (code) {
      case 'H': ReadHeight(*argument); break;
      case 'W': ReadScaled(*argument, manner_.WidthFactor, 0.01, 100); break;
      case 'Q': ReadClamped(*argument, manner_.Oblique, -85, 85); break;
      case 'T': ReadClamped(*argument, manner_.Tracking, 0.1, 10); break;
      case 'A': ReadRunAlignment(*argument); break;
      case 'C': ReadColor(*argument, MTextColor::Source::Number, 256); break;
      case 'c': ReadColor(*argument, MTextColor::Source::True, 0xFFFFFF); break;
      case 'f': case 'F': ReadFont(*argument, code == 'F'); break;
      case 'p': ReadParagraph(*argument); break;
      default: break;
    }
  }

  void ReadUnicode() {
    if (at_ + 5 > text_.size() || text_[at_] != '+') return;
    uint32_t codePoint = 0;
    for (size_t k = 1; k <= 4; ++k) {
      const int digit = HexDigit(text_[at_ + k]);
      if (digit < 0) return;
      codePoint = codePoint * 16 + static_cast<uint32_t>(digit);
    }
    at_ += 5;
    // A surrogate is no character of its own.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return;
    std::string character;
    AppendUtf8(character, codePoint);
    Emit(character);
  }

  // \M+nXXXX: a character of a double-byte code page, which the drawing's
  // own text does not use; dropped whole.
  void SkipMultibyte() {
    if (at_ + 6 <= text_.size() && text_[at_] == '+') at_ += 6;
  }

  void ReadHeight(std::string_view argument) {
    const std::optional<CodeNumber> read = ReadCodeNumber(argument);
    if (!read || !(read->Number > 0)) return;
    const double height = read->Relative ? manner_.Height * read->Number : read->Number;
    Switch(manner_.Height, std::clamp(height, nominal_ / kMostHeightFactor, nominal_ * kMostHeightFactor));
  }

  void ReadScaled(std::string_view argument, double& term, double least, double most) {
    const std::optional<CodeNumber> read = ReadCodeNumber(argument);
    if (!read || !(read->Number > 0)) return;
    Switch(term, std::clamp(read->Relative ? term * read->Number : read->Number, least, most));
  }

  void ReadClamped(std::string_view argument, double& term, double least, double most) {
    if (const std::optional<double> number = ParsePlainNumber(TrimSpaces(argument)))
      Switch(term, std::clamp(*number, least, most));
  }

  void ReadRunAlignment(std::string_view argument) {
    const std::string_view value = TrimSpaces(argument);
    if (value == "0") Switch(manner_.Alignment, RunAlignment::Bottom);
    if (value == "1") Switch(manner_.Alignment, RunAlignment::Centre);
    if (value == "2") Switch(manner_.Alignment, RunAlignment::Top);
  }

  void ReadColor(std::string_view argument, MTextColor::Source source, double most) {
    const std::optional<double> number = ParsePlainNumber(TrimSpaces(argument));
    if (!number || !(*number >= 0 && *number <= most) || *number != std::floor(*number)) return;
    Switch(manner_.Color, MTextColor{source, static_cast<int32_t>(*number)});
  }

  void ReadFont(std::string_view argument, bool fontFile) {
    const std::string_view family = FamilyOf(argument, fontFile);
    if (manner_.Family != family) {
      manner_.Family = family;
      mannerChanged_ = true;
    }
    Switch(manner_.Bold, !fontFile && FontFlag(argument, 'b'));
    Switch(manner_.Italic, !fontFile && FontFlag(argument, 'i'));
  }

  // The paragraph's terms, as "xi-3,l3,r1,qc,t4,8;": 'i', 'l' and 'r' take
  // a number, 't' one or more, 'q' a letter; a term that cannot be read is
  // passed over.
  void ReadParagraph(std::string_view argument) {
    MTextParagraph& paragraph = content_.Paragraphs.back();
    size_t at = 0;
    const auto number = [&]() -> std::optional<double> {
      const size_t end = std::min(argument.find(',', at), argument.size());
      const std::optional<double> read = ParsePlainNumber(TrimSpaces(argument.substr(at, end - at)));
      at = end;
      if (!read) return std::nullopt;
      const double most = kMostIndentFactor * nominal_;
      return std::clamp(*read * nominal_, -most, most);
    };
    while (at < argument.size()) {
      const char term = argument[at++];
      if (term == 'i' || term == 'l' || term == 'r') {
        double& indent = term == 'i' ? paragraph.FirstIndent : term == 'l' ? paragraph.LeftIndent : paragraph.RightIndent;
        if (const std::optional<double> read = number()) indent = *read;
      } else if (term == 't') {
        paragraph.Tabs.clear();
        for (bool more = true; more;) {
          const std::optional<double> stop = number();
          if (stop && *stop > 0 && (paragraph.Tabs.empty() || *stop > paragraph.Tabs.back()) &&
              paragraph.Tabs.size() < kMostTabs)
            paragraph.Tabs.push_back(*stop);
          more = at + 1 < argument.size() && argument[at] == ',' &&
                 (std::isdigit(static_cast<unsigned char>(argument[at + 1])) || argument[at + 1] == '.');
          if (more) ++at;
        }
      } else if (term == 'q' && at < argument.size()) {
        const char how = argument[at++];
        // Justified and distributed lines are set as left ones.
        if (how == 'l' || how == 'j' || how == 'd') paragraph.Alignment = ParagraphAlignment::Left;
        if (how == 'c') paragraph.Alignment = ParagraphAlignment::Centre;
        if (how == 'r') paragraph.Alignment = ParagraphAlignment::Right;
      }
    }
  }

  // \Supper/lower; (or # or ^ between the parts); a backslash in a part
  // takes the next character as it is.
  void ReadStack() {
    const std::optional<std::string_view> argument = Argument(kLongestStack);
    if (!argument) return;
    MTextRun run;
    run.Manner = manner_;
    std::string* part = &run.Text;
    for (size_t k = 0; k < argument->size(); ++k) {
      const char c = (*argument)[k];
      if (c == '\\' && k + 1 < argument->size()) {
        part->push_back((*argument)[++k]);
      } else if ((c == '/' || c == '#' || c == '^') && run.Stack == StackStyle::None) {
        run.Stack = c == '/' ? StackStyle::Horizontal : c == '#' ? StackStyle::Diagonal : StackStyle::Tolerance;
        part = &run.Lower;
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        part->push_back(c);
      }
    }
    if (run.Stack == StackStyle::None) {
      if (!run.Text.empty()) Emit(run.Text);
      return;
    }
    if (run.Stack == StackStyle::Tolerance && !run.Lower.empty() && run.Lower.front() == ' ') run.Lower.erase(0, 1);
    if (run.Text.empty() && run.Lower.empty()) return;
    content_.Paragraphs.back().Runs.push_back(std::move(run));
    mannerChanged_ = true;
  }

  std::string_view text_;
  size_t at_ = 0;
  double nominal_;
  MTextManner manner_;
  bool mannerChanged_ = true;
  std::vector<MTextManner> saved_;
  size_t unsavedGroups_ = 0;
  MTextContent content_;
};

}  // namespace

MTextContent ParseMText(std::string_view text, const MTextManner& start) { return MTextReader(text, start).Read(); }

bool HasMTextCodes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return kSpecial[static_cast<unsigned char>(c)]; });
}

}  // namespace DXF
