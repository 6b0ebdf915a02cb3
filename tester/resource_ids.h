// Numbers shared by the program's resources (tester.rc) and its code.
#ifndef LUMIVAR_TESTER_RESOURCE_IDS_H
#define LUMIVAR_TESTER_RESOURCE_IDS_H

#define LUMIVAR_TESTER_ICON 1

#endif
