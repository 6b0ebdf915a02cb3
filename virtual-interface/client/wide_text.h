// Texts between UTF-8 and the system's wide characters: the reader's program names come as
// UTF-8, and the monitor's texts ("µs", "…") go to its window through the wide calls.
#ifndef VIRTUAL_INTERFACE_WIDE_TEXT_H
#define VIRTUAL_INTERFACE_WIDE_TEXT_H

#include <string>

namespace virtual_interface {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

} // namespace virtual_interface

#endif
