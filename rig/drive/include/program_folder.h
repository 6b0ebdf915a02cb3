// The folder of the running program, where the programs it drives are placed beside it.
#ifndef LUMIVAR_RIG_DRIVE_PROGRAM_FOLDER_H
#define LUMIVAR_RIG_DRIVE_PROGRAM_FOLDER_H

#include <string>

std::string ProgramFolder();

#endif
