// The tester's test folders beside the test programs: "recording" (with the recording
// stand-in Lumivar.dll), "incomplete" (a stand-in that lacks SetStartCode), "alone" (no
// library) and "real" (the real Lumivar.dll and the virtual FTD2XX.DLL).
#ifndef LUMIVAR_TESTS_TESTER_TEST_FOLDERS_H
#define LUMIVAR_TESTS_TESTER_TEST_FOLDERS_H

#include <string>

#include "program_folder.h"

inline std::string TestFolder(const std::string& name) { return ProgramFolder() + "\\" + name; }

#endif
