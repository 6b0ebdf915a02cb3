/*
 * Turns the monitor's arguments into options, or into nothing when they are not understood, so
 * that the caller can show kUsage instead.
 */
#include "command_line.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace lumivar::monitor {
namespace {

// A process id in decimal: digits only, not zero, within 32 bits.
std::optional<std::uint32_t> ProcessIdFrom(const std::string& text) {
  // The digits are checked first because strtoull would accept leading blanks and a sign, and
  // would turn "-1" into a huge positive number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  // strtoull tells an overflow through errno and never clears it. 4294967296 still fits its 64
  // bits, so the 32-bit limit below turns that away.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || value == 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

} // namespace

const char* const kUsage =
    "LumivarMonitor [--pid N]\n\n"
    "Shows what the virtual interface puts on the DMX line.\n"
    "Without arguments it watches the newest program that loaded the virtual interface\n"
    "and still runs; with --pid N it watches process N only.";

std::optional<Options> ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  if (arguments.empty()) {
    return options;
  }
  if (arguments.size() != 2 || arguments[0] != "--pid") {
    return std::nullopt;
  }
  options.processId = ProcessIdFrom(arguments[1]);
  if (!options.processId) {
    return std::nullopt;
  }
  return options;
}

} // namespace lumivar::monitor
