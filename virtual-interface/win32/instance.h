// The process's one virtual interface, behind the exports and the control table.
#ifndef VIRTUAL_INTERFACE_INSTANCE_H
#define VIRTUAL_INTERFACE_INSTANCE_H

#include "virtual_interface.h"

namespace virtual_interface::win32 {

VirtualInterface& TheVirtualInterface();

} // namespace virtual_interface::win32

#endif
