// The virtual interface's publication for other processes (virtual_interface_publication.h).
#ifndef VIRTUAL_INTERFACE_WIN32_PUBLICATION_H
#define VIRTUAL_INTERFACE_WIN32_PUBLICATION_H

#include "virtual_interface.h"

namespace virtual_interface::win32 {

// Creates this process's block, takes the next load number and names this process the newest
// publisher. Without shared memory the virtual interface works all the same, unwatched.
void OpenPublication();
// Gives back this module's hold of both blocks, when the DLL is unloaded before the process
// exits: then nobody calls in any more. A watcher that still has a block mapped keeps it
// until it lets it go; a later load of the DLL in this process creates it again, or opens it
// where a watcher kept it.
void ClosePublication();
// Carries out the newest request of a watcher, if it has not been carried out yet.
void TakeRequests(VirtualInterface& model);
// Copies the model's state into the block.
void Publish(VirtualInterface& model);

} // namespace virtual_interface::win32

#endif
