#include "dxf/pair_reader.h"

#include "dxf/text.h"

namespace DXF {

namespace {

// `value` with the spaces next to it within [first, last).
std::string_view SpacesAround(std::string_view value, const char* first, const char* last) {
  const char* begin = value.data();
  const char* end = begin + value.size();
  while (begin > first && begin[-1] == ' ') --begin;
  while (end < last && *end == ' ') ++end;
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

std::string_view PairReader::WithItsSpaces(std::string_view value) const {
  if (value.data() == nullptr) return value;
  if (IsDecoded(value)) return SpacesAround(value, decoded_.data(), decoded_.data() + decoded_.size());
  const auto at = reinterpret_cast<uintptr_t>(value.data());
  if (at < reinterpret_cast<uintptr_t>(lines_.TextBegin()) || at > reinterpret_cast<uintptr_t>(lines_.TextEnd()))
    return value;
  return SpacesAround(value, lines_.TextBegin(), lines_.TextEnd());
}

void PairReader::DecodeHighBytes(DxfPair& pair, bool keyword) {
  const char* const begin = pair.Value.data();
  const char* const end = begin + pair.Value.size();
  if (nextHighByte_ < reinterpret_cast<uintptr_t>(begin))
    nextHighByte_ = reinterpret_cast<uintptr_t>(FindHighByte(begin, lines_.TextEnd()));
  if (nextHighByte_ >= reinterpret_cast<uintptr_t>(end)) return;
  if (!keyword) {
    // Decoded with the spaces around it, for WithItsSpaces; three bytes at
    // most for each, written in one pass and cut to length.
    const std::string_view spaced = SpacesAround(pair.Value, lines_.TextBegin(), lines_.TextEnd());
    const auto before = static_cast<size_t>(begin - spaced.data());
    const auto after = static_cast<size_t>(spaced.data() + spaced.size() - end);
    decoded_.resize(3 * spaced.size());
    decoded_.resize(static_cast<size_t>(Windows1252ToUtf8Into(spaced, decoded_.data()) - decoded_.data()));
    pair.Value = std::string_view(decoded_).substr(before, decoded_.size() - before - after);
  }
  nextHighByte_ = reinterpret_cast<uintptr_t>(FindHighByte(end, lines_.TextEnd()));
}

std::string_view PairReader::Utf8Keyword(std::string_view keyword) {
  const char* const end = keyword.data() + keyword.size();
  if (encoding_ == TextEncoding::Utf8 || FindHighByte(keyword.data(), end) == end) return keyword;
  keyword_ = Windows1252ToUtf8(keyword);
  return keyword_;
}

void PairReader::SkipToNextCodeZero() {
  hasPutBack_ = false;
  std::string_view line;
  for (;;) {
    const LineReader::Mark beforeCode = lines_.Save();
    if (!lines_.ReadLine(line)) return;
    if (TrimSpaces(line) != "0") continue;
    const LineReader::Mark beforeValue = lines_.Save();
    if (!lines_.ReadLine(line)) return;
    const std::string_view value = TrimSpaces(line);
    if (!value.empty() && !ParseCodeLine(value)) {
      lines_.Restore(beforeCode);
      return;
    }
    lines_.Restore(beforeValue);  // that line may itself be the "0" we look for
  }
}

}  // namespace DXF
