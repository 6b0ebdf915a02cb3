#include "publication_copy.h"

namespace virtual_interface {

std::optional<Publication> CopyWhole(const PublishedBlock& block) {
  for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
    const std::uint32_t before = block.Sequence();
    if (before % 2 != 0) {
      continue;
    }
    const Publication copy = block.Copy();
    // Sequence() reads the shared block again: its writer may have moved it meanwhile.
    // cppcheck-suppress knownConditionTrueFalse
    if (block.Sequence() == before) {
      return copy;
    }
  }
  return std::nullopt;
}

} // namespace virtual_interface
