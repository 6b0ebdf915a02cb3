// The block that the virtual interface of one process publishes, mapped into this one. The
// block outlives its writer for as long as it stays mapped here, so its last state, that of
// the driver's last call, can still be read once the process has ended.
#ifndef VIRTUAL_INTERFACE_MAPPED_PUBLICATION_WIN32_H
#define VIRTUAL_INTERFACE_MAPPED_PUBLICATION_WIN32_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "publication_copy.h"

namespace virtual_interface {

class MappedPublication {
public:
  // Null unless process `processId` publishes a block of the version read here. The writer
  // fills in the version right after creating the block; one caught before that is taken at
  // a later try.
  static std::unique_ptr<MappedPublication> Open(DWORD processId);
  ~MappedPublication();
  // It owns the mapping and its view.
  MappedPublication(const MappedPublication&) = delete;
  MappedPublication& operator=(const MappedPublication&) = delete;

  // A whole copy, or none if the writer was busy at every attempt.
  std::optional<Publication> Copy() const;
  // The number of the process's newest load of the virtual interface.
  std::uint32_t Load() const { return view_->load; }
  // Writes a request (VI_REQUEST_...) into the block.
  void Request(std::uint32_t kind, std::uint32_t value);

private:
  MappedPublication(HANDLE mapping, volatile Publication* view) : mapping_(mapping), view_(view) {}

  HANDLE mapping_;
  volatile Publication* view_;
};

} // namespace virtual_interface

#endif
