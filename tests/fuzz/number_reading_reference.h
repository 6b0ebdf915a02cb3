// A second reading of the number at the start of a text, written apart from the tester's own
// and by another method, for the differential fuzzer: the digits are kept as a decimal string
// and rounded with exact decimal string arithmetic (twice the fraction against a power of
// ten, a carry through the digits), so that no digit is ever dropped and no sum can overflow.
// Clarity comes before speed.
#ifndef LUMIVAR_FUZZ_NUMBER_READING_REFERENCE_H
#define LUMIVAR_FUZZ_NUMBER_READING_REFERENCE_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzz {

// Blanks (spaces and tabs) are skipped; then one optional sign, the digits of the whole part,
// and an optional fraction behind a full stop. Without a digit on either side of the full
// stop the text holds no number and gives 0. The number is rounded to the nearest integer, a
// value exactly halfway going to the even neighbour; nothing when that lies beyond the signed
// 32-bit range.
std::optional<std::int32_t> ReferenceReading(std::string_view text);

} // namespace fuzz

#endif
