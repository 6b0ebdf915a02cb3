// The virtual interface's publication for other processes (virtual_interface_publication.h).
#ifndef VIRTUAL_INTERFACE_WIN32_PUBLICATION_H
#define VIRTUAL_INTERFACE_WIN32_PUBLICATION_H

#include "virtual_interface.h"

namespace virtual_interface::win32 {

// Creates this process's block and names this process the newest publisher. Without shared
// memory the virtual interface works all the same, unwatched.
void OpenPublication();
// Carries out the newest request of a watcher, if it has not been carried out yet.
void TakeRequests(VirtualInterface& model);
// Copies the model's state into the block.
void Publish(VirtualInterface& model);

} // namespace virtual_interface::win32

#endif
