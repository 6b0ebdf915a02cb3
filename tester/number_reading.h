// The number in one of the tester's text boxes: the pause for SetDmxRate, the start code for
// SetStartCode. Platform-neutral, so that it is tested natively.
#ifndef LUMIVAR_TESTER_NUMBER_READING_H
#define LUMIVAR_TESTER_NUMBER_READING_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivar::tester {

// Reads the decimal number at the start of `text` and rounds it to the nearest integer, a
// value exactly halfway going to the even neighbour (2.5 gives 2, 3.5 gives 4).
//
// Blanks (spaces, tabs) ahead of the number are skipped; then an optional sign, digits, and
// an optional fraction behind a full stop, which is the decimal point whatever the locale.
// Reading stops at the first character that cannot continue the number: a blank, a comma, a
// letter ("40 ms" gives 40, "1e3" gives 1, "0x10" gives 0). A text that does not begin with
// a number ("", "abc", "-", ".") gives 0.
//
// The rounding is exact however many digits are typed ("2.50000000000000000001" gives 3).
// Nothing when the rounded value lies beyond the signed 32-bit range.
std::optional<std::int32_t> ReadLeadingNumber(std::string_view text);

} // namespace lumivar::tester

#endif
