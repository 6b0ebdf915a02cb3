// A loaded module's export and import tables, read where the loader mapped them, and an
// import pointed elsewhere: how a test sees what a DLL exports and what it asks of the
// system.
#ifndef LUMIVAR_RIG_MODULE_TABLES_H
#define LUMIVAR_RIG_MODULE_TABLES_H

#include <windows.h>

#include <string>
#include <vector>

// The names in a loaded module's export table, in the table's order.
std::vector<std::string> ExportedNames(HMODULE module);

// The DLLs a loaded module imports, by the names in its import table.
std::vector<std::string> ImportedNames(HMODULE module);

// Points the import of `function` from `dll` in a loaded module's import address table at
// `replacement`, for as long as the module stays loaded, and gives back what it pointed at;
// null when the module imports no such function.
void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement);

#endif
