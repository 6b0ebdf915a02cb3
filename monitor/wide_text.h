// The monitor's texts are UTF-8 ("µs", "…"); the window shows them through the system's
// wide-character calls.
#ifndef LUMIVAR_MONITOR_WIDE_TEXT_H
#define LUMIVAR_MONITOR_WIDE_TEXT_H

#include <string>

namespace lumivar::monitor {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

} // namespace lumivar::monitor

#endif
