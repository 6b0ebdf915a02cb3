// The monitor's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace lumivar::monitor {
namespace {

// Runs ParseArguments over a table of argument lists and compares the outcome with each row. A row
// says whether the list is accepted and, if so, which process id comes out. In an accepted row no
// id means that no --pid was given; in a refused row the id is not compared.
struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  bool understood;
  std::optional<std::uint32_t> processId;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
// messages.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

class MonitorCommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(MonitorCommandLine, Parses) {
  const ArgumentsCase& c = GetParam();
  const std::optional<Options> options = ParseArguments(c.arguments);
  ASSERT_EQ(options.has_value(), c.understood);
  // A refused list leaves no Options to read, so the id is compared only after acceptance.
  if (options) {
    EXPECT_EQ(options->processId, c.processId);
  }
}

// The largest accepted id is 2^32 - 1, the top of the 32-bit field, and one more is refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, MonitorCommandLine,
    ::testing::Values(ArgumentsCase{"NoneFollowsTheNewest", {}, true, std::nullopt},
                      ArgumentsCase{"OneProcess", {"--pid", "316"}, true, 316},
                      ArgumentsCase{"LargestId", {"--pid", "4294967295"}, true, 4294967295u},
                      ArgumentsCase{"IdMissing", {"--pid"}, false, std::nullopt},
                      ArgumentsCase{"IdZero", {"--pid", "0"}, false, std::nullopt},
                      ArgumentsCase{"IdNegative", {"--pid", "-5"}, false, std::nullopt},
                      ArgumentsCase{"IdNotANumber", {"--pid", "12x"}, false, std::nullopt},
                      ArgumentsCase{"IdTooLarge", {"--pid", "4294967296"}, false, std::nullopt},
                      ArgumentsCase{"IdEmpty", {"--pid", ""}, false, std::nullopt},
                      ArgumentsCase{"ExtraArgument", {"--pid", "1", "2"}, false, std::nullopt},
                      ArgumentsCase{"UnknownOption", {"--help"}, false, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace lumivar::monitor
