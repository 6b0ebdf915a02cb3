/*
 * Turns typed text into a 32-bit integer without floating point. Reader goes through the text
 * once, keeping the sign, a capped whole part and just two facts about the fraction.
 * RoundedMagnitude rounds these to a magnitude, and ReadLeadingNumber applies the sign and the
 * range check last, because the limit depends on the sign and rounding can cross it.
 */
#include "number_reading.h"

#include <cstddef>

namespace lumivar::tester {
namespace {

// A whole part this large is out of range for either sign; counting stops there, so that a
// long string of digits cannot overflow.
constexpr std::uint64_t kBeyondInt32 = std::uint64_t{1} << 32;
// The negative side reaches one further: 2147483648 fits only with a minus sign.
constexpr std::uint64_t kLargestNegativeMagnitude = std::uint64_t{1} << 31;
constexpr std::uint64_t kLargestPositive = kLargestNegativeMagnitude - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int DigitValue(char c) { return c - '0'; }

// The number as typed, with just enough of its fraction to round it exactly.
struct TypedNumber {
  bool found = false; // at least one digit, before or after the point
  bool negative = false;
  std::uint64_t whole = 0; // saturates at kBeyondInt32
  int firstFractionDigit = 0;
  // Tells 2.5 (exactly half) from 2.5001 (above half), however far behind the digit stands.
  bool nonZeroAfterFirstFractionDigit = false;
};

class Reader {
public:
  explicit Reader(std::string_view text) : text_(text) {}

  TypedNumber Read() {
    TypedNumber number;
    SkipBlanks();
    number.negative = Take('-');
    // A plus is taken only when no minus was, so "-+5" finds no digit and reads as 0.
    if (!number.negative) {
      Take('+');
    }
    number.found = ReadWholePart(number);
    if (Take('.')) {
      // ReadFraction must come first: with the operands swapped, "2.5" would skip it, as a digit
      // was already found. The second operand keeps "5." a number.
      number.found = ReadFraction(number) || number.found;
    }
    return number;
  }

private:
  void SkipBlanks() {
    while (position_ < text_.size() && IsBlank(text_[position_])) {
      ++position_;
    }
  }
  bool Take(char wanted) {
    if (position_ < text_.size() && text_[position_] == wanted) {
      ++position_;
      return true;
    }
    return false;
  }
  bool AtDigit() const { return position_ < text_.size() && IsDigit(text_[position_]); }

  bool ReadWholePart(TypedNumber& number) {
    const std::size_t start = position_;
    for (; AtDigit(); ++position_) {
      // `whole` is at most 2^32 here, so ten times that plus 9 fits easily in 64 bits. Once at the
      // cap, it stays there with every further digit.
      const std::uint64_t grown = number.whole * 10 + DigitValue(text_[position_]);
      number.whole = grown < kBeyondInt32 ? grown : kBeyondInt32;
    }
    return position_ > start;
  }

  bool ReadFraction(TypedNumber& number) {
    if (!AtDigit()) {
      return false;
    }
    number.firstFractionDigit = DigitValue(text_[position_++]);
    for (; AtDigit(); ++position_) {
      number.nonZeroAfterFirstFractionDigit |= text_[position_] != '0';
    }
    return true;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

std::uint64_t RoundedMagnitude(const TypedNumber& number) {
  const int first = number.firstFractionDigit;
  const bool aboveHalf = first > 5 || (first == 5 && number.nonZeroAfterFirstFractionDigit);
  const bool exactlyHalf = first == 5 && !number.nonZeroAfterFirstFractionDigit;
  // 2147483647.5 has an odd whole part and becomes 2147483648, out of range unless negative;
  // -2147483648.5 has an even one and stays in range.
  const bool roundUp = aboveHalf || (exactlyHalf && number.whole % 2 == 1);
  return number.whole + (roundUp ? 1 : 0);
}

} // namespace

std::optional<std::int32_t> ReadLeadingNumber(std::string_view text) {
  const TypedNumber number = Reader(text).Read();
  if (!number.found) {
    return 0;
  }
  const std::uint64_t magnitude = RoundedMagnitude(number);
  if (number.negative) {
    if (magnitude > kLargestNegativeMagnitude) {
      return std::nullopt;
    }
    // Negated in 64 bits, because 2147483648 has no positive 32-bit form.
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude > kLargestPositive) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(magnitude);
}

} // namespace lumivar::tester
