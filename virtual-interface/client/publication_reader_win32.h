// Finds the block of the process to watch, by name, and copies it at each look: the block
// of the newest program that loaded the virtual interface and still runs, or of the one
// process asked for.
// It only reads the block, never waiting on the writer, so watching costs the sender nothing;
// it writes into it only to send a request.
#ifndef VIRTUAL_INTERFACE_PUBLICATION_READER_WIN32_H
#define VIRTUAL_INTERFACE_PUBLICATION_READER_WIN32_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "publication_copy.h"
#include "watched.h"

namespace virtual_interface {

struct Look {
  Watched watched;
  // The newest whole copy while watching; none if the writer was busy or none is watched.
  std::optional<Publication> copy;
};

class PublicationReader {
public:
  // Follows the newest publisher that still runs, or watches `onlyProcess` alone.
  explicit PublicationReader(std::optional<DWORD> onlyProcess);
  ~PublicationReader();
  PublicationReader(const PublicationReader&) = delete;
  PublicationReader& operator=(const PublicationReader&) = delete;

  Look Read();
  // Writes a request (VI_REQUEST_...) into the watched block, if one is watched.
  void Request(std::uint32_t kind, std::uint32_t value);

private:
  class WatchedBlock;
  struct NewestLoad {
    DWORD processId;
    std::uint32_t load;
  };

  void FollowNewest();
  std::optional<NewestLoad> ReadNewest();
  Watched NotWatching() const;

  std::optional<DWORD> onlyProcess_;
  HANDLE newestMapping_ = nullptr;
  const volatile VirtualInterfaceNewestPublisher* newest_ = nullptr;
  std::unique_ptr<WatchedBlock> watched_;
  // The newest load when the newest running publisher was last looked for among them all.
  std::uint32_t lookedForAt_ = 0;
};

} // namespace virtual_interface

#endif
