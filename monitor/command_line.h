// The monitor's command line: no arguments follows the newest program that loaded the
// virtual interface and still runs; `--pid N` watches process N only.
#ifndef LUMIVAR_MONITOR_COMMAND_LINE_H
#define LUMIVAR_MONITOR_COMMAND_LINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::monitor {

struct Options {
  std::optional<std::uint32_t> processId;
};

extern const char* const kUsage;

// The options, or none if the arguments (the program's name left out) are not understood.
std::optional<Options> ParseArguments(const std::vector<std::string>& arguments);

} // namespace lumivar::monitor

#endif
