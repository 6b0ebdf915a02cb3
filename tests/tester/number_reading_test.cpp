// The number the tester reads from a text box, as one table of texts and what they give.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "number_reading.h"

namespace {

using lumivar::tester::ReadLeadingNumber;

constexpr std::optional<std::int32_t> kOutOfRange = std::nullopt;

struct ReadingCase {
  const char* name;
  std::string text;
  std::optional<std::int32_t> expected;
};

void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }

class NumberReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(NumberReadingTest, GivesTheNearestIntegerOfTheNumberAtTheStart) {
  const ReadingCase& c = GetParam();
  EXPECT_EQ(ReadLeadingNumber(c.text), c.expected) << '"' << c.text << '"';
}

const std::string kLongDigits(400, '9');
const std::string kLongZeros = std::string(400, '0') + "42";

INSTANTIATE_TEST_SUITE_P(
    Texts, NumberReadingTest,
    ::testing::Values(
        // Plain numbers, as the boxes hold them at start and as typed.
        ReadingCase{"InitialRate", "30", 30}, ReadingCase{"InitialStartCode", "0", 0},
        ReadingCase{"StartCodeAbove255", "300", 300}, ReadingCase{"Negative", "-7", -7},
        ReadingCase{"PlusSign", "+12", 12},
        // No number at the start gives 0.
        ReadingCase{"Empty", "", 0}, ReadingCase{"BlanksOnly", "  \t ", 0},
        ReadingCase{"Letters", "abc", 0}, ReadingCase{"LoneMinus", "-", 0},
        ReadingCase{"LonePlus", "+", 0}, ReadingCase{"LoneFullStop", ".", 0},
        ReadingCase{"SignAndFullStop", "-.", 0}, ReadingCase{"TwoSigns", "+-5", 0},
        ReadingCase{"LetterFirst", "x40", 0},
        // Reading starts after blanks and stops at the first character that cannot go on.
        ReadingCase{"LeadingBlanks", " \t 25", 25}, ReadingCase{"UnitBehind", "40 ms", 40},
        ReadingCase{"UnitRightBehind", "40ms", 40}, ReadingCase{"BlankInside", "1 2", 1},
        ReadingCase{"BlankAfterSign", "- 5", 0}, ReadingCase{"CommaIsNoDecimalSign", "2,7", 2},
        ReadingCase{"SecondFullStop", "2.4.9", 2}, ReadingCase{"NoExponent", "1e3", 1},
        ReadingCase{"NoHexadecimal", "0x10", 0}, ReadingCase{"NoOctal", "010", 10},
        // Fractions round to the nearest integer, halfway to the even one.
        ReadingCase{"HalfDownToEven", "2.5", 2}, ReadingCase{"HalfUpToEven", "3.5", 4},
        ReadingCase{"BelowHalf", "2.49", 2}, ReadingCase{"AboveHalf", "2.51", 3},
        ReadingCase{"JustAboveHalfFarOut", "2.50000000000000000001", 3},
        ReadingCase{"HalfWithTrailingZeros", "2.5000", 2}, ReadingCase{"FractionOnly", ".7", 1},
        ReadingCase{"HalfOfZero", "0.5", 0}, ReadingCase{"NegativeHalf", "-0.5", 0},
        ReadingCase{"NegativeHalfToEven", "-3.5", -4}, ReadingCase{"NegativeBelowHalf", "-2.4", -2},
        ReadingCase{"FullStopLast", "5.", 5},
        // The signed 32-bit range, at its ends and beyond.
        ReadingCase{"LargestPositive", "2147483647", 2147483647},
        ReadingCase{"JustBeyondPositive", "2147483648", kOutOfRange},
        ReadingCase{"LargestRoundsBeyond", "2147483647.5", kOutOfRange},
        ReadingCase{"LargestNegative", "-2147483648", -2147483647 - 1},
        ReadingCase{"LargestNegativeWithFraction", "-2147483648.4", -2147483647 - 1},
        ReadingCase{"LargestNegativeHalfToEven", "-2147483648.5", -2147483647 - 1},
        ReadingCase{"JustBeyondNegative", "-2147483649", kOutOfRange},
        ReadingCase{"LongDigitString", kLongDigits, kOutOfRange},
        ReadingCase{"LongNegativeDigitString", "-" + kLongDigits, kOutOfRange},
        ReadingCase{"LongLeadingZeros", kLongZeros, 42},
        ReadingCase{"LongFraction", "1." + kLongDigits, 2}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
