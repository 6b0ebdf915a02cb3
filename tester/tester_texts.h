// Every text the tester shows of its own: the window's caption and its own boxes, which tell
// of a library that cannot be used and of a number that cannot be passed. The controls'
// captions are in the layout (layout.cpp). Lines break at a lone "\r", as in the library's
// boxes.
#ifndef LUMIVAR_TESTER_TESTER_TEXTS_H
#define LUMIVAR_TESTER_TESTER_TEXTS_H

#include <string>
#include <vector>

namespace lumivar::tester::texts {

inline constexpr const char* kWindowCaption = "Lumivar library tester";
inline constexpr const char* kBoxTitle = "Lumivar tester";
inline constexpr const char* kLibraryFileName = "Lumivar.dll";

// The library could be loaded from none of `folders`, which were tried in their order.
std::string LibraryNotLoaded(const std::vector<std::string>& folders);
// The library loaded from `libraryPath` lacks the export `entry`.
std::string EntryNotFound(const std::string& libraryPath, const std::string& entry);
// The number typed for `setter` lies beyond the signed 32-bit range.
std::string NumberOutOfRange(const std::string& setter);

} // namespace lumivar::tester::texts

#endif
