#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DXF {

// One collected value of the drawing model: text, a number or empty.
//
// A loaded drawing holds tens of millions of these, so a Value is eight bytes:
// a number is stored as its double, and text and the empty value live in the
// payload of NaN patterns that no stored number uses (a NaN given to Number()
// is kept as the one canonical NaN). Text is owned: copying a Value copies it.
class Value {
 public:
  Value() = default;  // empty
  static Value Number(double number) {
    Value value;
    value.bits_ = number == number ? std::bit_cast<uint64_t>(number) : kCanonicalNan;
    return value;
  }
  static Value Text(std::string_view text);

  Value(const Value& other) : bits_(other.bits_) {
    if (IsText()) CopyText();
  }
  Value(Value&& other) noexcept : bits_(other.bits_) { other.bits_ = kEmptyBits; }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      Release();
      bits_ = other.bits_;
      other.bits_ = kEmptyBits;
    }
    return *this;
  }
  ~Value() { Release(); }

  bool IsEmpty() const { return bits_ == kEmptyBits; }
  bool IsText() const { return (bits_ & kTagMask) == kTextTag; }
  bool IsNumber() const { return !IsEmpty() && !IsText(); }

  // Read as a number: a number as it is, empty as 0, text when it is a plain
  // decimal number ("." separator, no hex, nan or inf); other text fails.
  std::optional<double> AsNumber() const {
    if (IsNumber()) return std::bit_cast<double>(bits_);
    return TextOrEmptyAsNumber();
  }
  // AsNumber into `number`, false (leaving it as it was) where that fails.
  // The drawing reads every coordinate so: a number is read without an
  // optional put together in memory and read back whole.
  bool ReadNumber(double& number) const {
    if (!IsNumber()) return ReadTextOrEmptyAsNumber(number);
    number = std::bit_cast<double>(bits_);
    return true;
  }
  // Read as text: a number in its shortest round-trip form, empty as "".
  std::string AsText() const;
  // The lenient reading: the longest numeric prefix of the text, 0 when none.
  double LeadingNumber() const;
  // The characters of a text value; an empty view for numbers and empty.
  std::string_view TextView() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  static constexpr uint64_t kTagMask = 0xFFFF'0000'0000'0000ULL;
  static constexpr uint64_t kTextTag = 0xFFF9'0000'0000'0000ULL;
  static constexpr uint64_t kEmptyBits = 0xFFFA'0000'0000'0000ULL;
  static constexpr uint64_t kPointerMask = 0x0000'FFFF'FFFF'FFFFULL;
  static constexpr uint64_t kCanonicalNan = 0x7FF8'0000'0000'0000ULL;

  const char* TextBlock() const { return reinterpret_cast<const char*>(bits_ & kPointerMask); }
  void Release() {
    if (IsText()) ReleaseText();
  }
  void ReleaseText();
  void CopyText();  // makes this value's text block its own copy
  std::optional<double> TextOrEmptyAsNumber() const;
  bool ReadTextOrEmptyAsNumber(double& number) const;

  uint64_t bits_ = kEmptyBits;
};

}  // namespace DXF
