#include "dxf/value.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dxf/text.h"

namespace DXF {

static_assert(sizeof(void*) == 8, "Value keeps text pointers in 48 bits");

namespace {

// A text block is the length (32 bits) followed by the characters.
char* NewTextBlock(std::string_view text) {
  const auto length = static_cast<uint32_t>(text.size());
  char* block = new char[sizeof length + length];
  std::memcpy(block, &length, sizeof length);
  if (length != 0) std::memcpy(block + sizeof length, text.data(), length);
  return block;
}

std::string_view TextOfBlock(const char* block) {
  uint32_t length;
  std::memcpy(&length, block, sizeof length);
  return {block + sizeof length, length};
}

}  // namespace

Value Value::Text(std::string_view text) {
  Value value;
  const auto address = reinterpret_cast<uintptr_t>(NewTextBlock(text));
  assert((address & ~kPointerMask) == 0);
  value.bits_ = kTextTag | address;
  return value;
}

void Value::CopyText() { bits_ = kTextTag | reinterpret_cast<uintptr_t>(NewTextBlock(TextView())); }

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Value::ReleaseText() {
  delete[] TextBlock();
  bits_ = kEmptyBits;
}

std::string_view Value::TextView() const { return IsText() ? TextOfBlock(TextBlock()) : std::string_view(); }

std::optional<double> Value::TextOrEmptyAsNumber() const {
  if (IsEmpty()) return 0.0;
  return ParsePlainNumber(TextView());
}

bool Value::ReadTextOrEmptyAsNumber(double& number) const {
  const std::optional<double> read = TextOrEmptyAsNumber();
  if (read) number = *read;
  return read.has_value();
}

std::string Value::AsText() const {
  if (IsEmpty()) return {};
  if (IsText()) return std::string(TextView());
  const double number = std::bit_cast<double>(bits_);
  if (number == 0) return "0";  // also for -0
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  return std::string(digits, result.ptr);
}

double Value::LeadingNumber() const {
  if (IsText()) return ParseLeadingNumber(TextView());
  return AsNumber().value_or(0);
}

bool operator==(const Value& a, const Value& b) {
  if (a.IsText() || b.IsText()) return a.IsText() && b.IsText() && a.TextView() == b.TextView();
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return std::bit_cast<double>(a.bits_) == std::bit_cast<double>(b.bits_);
}

}  // namespace DXF
