#ifndef LUMIVAR_DLL_MAIN_H
#define LUMIVAR_DLL_MAIN_H

#include "library.h"
#include "win32_platform.h"

namespace lumivar::win32 {

// The process's one library record, for the exports.
Library& TheLibrary();

} // namespace lumivar::win32

#endif
