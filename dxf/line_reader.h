#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace DXF {

// The open file: a reader of lines over a text held in memory, with a rewind.
// Lines end at CRLF, LF or CR; the line ending is not part of the line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // The next line, or false at the end of the text.
  bool ReadLine(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    const char* start = text_.data() + position_;
    const char* end = text_.data() + text_.size();
    const char* p = FindLineEnd(start, end);
    line = std::string_view(start, static_cast<size_t>(p - start));
    if (p < end) p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
    position_ = static_cast<size_t>(p - text_.data());
    ++lineNumber_;
    return true;
  }

  void Rewind() { position_ = 0, lineNumber_ = 0; }
  bool AtEnd() const { return position_ >= text_.size(); }
  size_t BytesRead() const { return position_; }
  size_t BytesLeft() const { return text_.size() - position_; }
  const char* TextBegin() const { return text_.data(); }
  const char* TextEnd() const { return text_.data() + text_.size(); }
  // The unread text, for a reader that takes several lines at once, and the
  // step past `bytes` characters that hold `lines` lines with their endings.
  const char* Cursor() const { return text_.data() + position_; }
  void Advance(size_t bytes, int64_t lines) { position_ += bytes, lineNumber_ += lines; }
  // The number (from 1) of the line read last; 0 before the first read.
  int64_t LineNumber() const { return lineNumber_; }

  struct Mark {
    size_t Position;
    int64_t LineNumber;
  };
  Mark Save() const { return {position_, lineNumber_}; }
  void Restore(Mark mark) { position_ = mark.Position, lineNumber_ = mark.LineNumber; }

 private:
  // The first CR or LF at or after `p`, or `end`. Tests eight bytes at a time:
  // this loop sees every byte of a file.
  static const char* FindLineEnd(const char* p, const char* end) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      const uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
      // The lowest flagged byte of each is exactly the first zero byte.
      const uint64_t found = ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
      if (found != 0) return p + (__builtin_ctzll(found) >> 3);
      p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
  }

  std::string_view text_;
  size_t position_ = 0;
  int64_t lineNumber_ = 0;
};

}  // namespace DXF
