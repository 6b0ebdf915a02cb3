// A whole copy of a publication that the virtual interface in another process may be
// rewriting at this very moment (virtual_interface_publication.h): the writer makes the
// sequence odd while it writes, so a copy framed by one and the same even sequence is whole.
#ifndef VIRTUAL_INTERFACE_PUBLICATION_COPY_H
#define VIRTUAL_INTERFACE_PUBLICATION_COPY_H

#include <cstdint>
#include <optional>

#include "virtual_interface_publication.h"

namespace virtual_interface {

using Publication = VirtualInterfacePublication;

// A published block as a reader reaches it: on Windows a view of the shared memory, in the
// native tests a plain struct that a fake tears on purpose.
class PublishedBlock {
public:
  virtual ~PublishedBlock() = default;
  // The sequence; no read of the block written after this call is done before it.
  virtual std::uint32_t Sequence() const = 0;
  // The whole block; all of it is read before this call returns.
  virtual Publication Copy() const = 0;
};

// How often a copy is tried before the reader gives up for now. A writer preempted in the
// middle of writing, or one that died there, keeps the sequence odd; a watcher then keeps
// what it had and tries again at its next look instead of spinning.
constexpr int kCopyAttempts = 64;

// A whole copy, or none if the writer was busy at every attempt.
std::optional<Publication> CopyWhole(const PublishedBlock& block);

} // namespace virtual_interface

#endif
