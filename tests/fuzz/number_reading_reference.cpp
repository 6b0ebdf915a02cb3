#include "number_reading_reference.h"

#include <cstddef>
#include <string>

namespace fuzz {
namespace {

constexpr std::string_view kDigits = "0123456789";

// The run of digits at `position`, and `position` moved past it.
std::string TakeDigits(std::string_view text, std::size_t& position) {
  std::size_t end = text.find_first_not_of(kDigits, position);
  if (end == std::string_view::npos) {
    end = text.size();
  }
  std::string digits(text.substr(position, end - position));
  position = end;
  return digits;
}

// A decimal string without its leading zeros; "0" for zero.
std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Compares two decimal strings without leading zeros as numbers: -1, 0 or 1.
int Compare(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Twice a decimal string, digit by digit from the right with a carry.
std::string Twice(const std::string& digits) {
  std::string result(digits.size(), '0');
  int carry = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const int doubled = 2 * (digits[i] - '0') + carry;
    result[i] = static_cast<char>('0' + doubled % 10);
    carry = doubled / 10;
  }
  return carry != 0 ? "1" + result : result;
}

// One more than a decimal string, with the carry running to the left.
std::string PlusOne(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

} // namespace

std::optional<std::int32_t> ReferenceReading(std::string_view text) {
  std::size_t position = text.find_first_not_of(" \t");
  if (position == std::string_view::npos) {
    return 0;
  }
  bool negative = false;
  if (text[position] == '-' || text[position] == '+') {
    negative = text[position] == '-';
    ++position;
  }
  const std::string whole = TakeDigits(text, position);
  std::string fraction;
  if (position < text.size() && text[position] == '.') {
    ++position;
    fraction = TakeDigits(text, position);
  }
  if (whole.empty() && fraction.empty()) {
    return 0;
  }

  // The number is whole + fraction / 10^k with k the fraction's length, so it lies halfway
  // between two integers exactly when 2 * fraction == 10^k, and above that when greater.
  const std::string twiceFraction = WithoutLeadingZeros(Twice(fraction.empty() ? "0" : fraction));
  const std::string tenToTheK = "1" + std::string(fraction.size(), '0');
  const int againstHalf = Compare(twiceFraction, tenToTheK);

  std::string magnitude = WithoutLeadingZeros(whole.empty() ? "0" : whole);
  const bool wholeIsOdd = (magnitude.back() - '0') % 2 == 1;
  if (againstHalf > 0 || (againstHalf == 0 && wholeIsOdd)) {
    magnitude = PlusOne(magnitude);
  }

  const std::string limit = negative ? "2147483648" : "2147483647";
  if (Compare(magnitude, limit) > 0) {
    return std::nullopt;
  }
  const std::int64_t value = std::stoll(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace fuzz
