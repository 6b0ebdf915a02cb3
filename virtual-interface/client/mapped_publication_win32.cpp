/*
 * Finds another process's block by a name ending in its process id, maps it and checks its layout
 * before handing it out. Copy reads through a MappedBlock made for that call, while Request writes
 * into the same view.
 */
#include "mapped_publication_win32.h"

#include <string>

namespace virtual_interface {
namespace {

// The shared view as a PublishedBlock: barriers keep the copy between its two readings of
// the sequence.
class MappedBlock final : public PublishedBlock {
public:
  explicit MappedBlock(const volatile Publication* view) : view_(view) {}
  std::uint32_t Sequence() const override {
    const std::uint32_t sequence = view_->sequence;
    MemoryBarrier();
    return sequence;
  }
  Publication Copy() const override {
    const Publication copy = *const_cast<const Publication*>(view_);
    MemoryBarrier();
    return copy;
  }

private:
  const volatile Publication* view_;
};

} // namespace

std::unique_ptr<MappedPublication> MappedPublication::Open(DWORD processId) {
  const std::string name = VI_PUBLICATION_PREFIX + std::to_string(processId);
  // Write access is needed for Request; reading alone would not take it.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
  if (mapping == nullptr) {
    return nullptr;
  }
  auto* view = static_cast<volatile Publication*>(
      MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Publication)));
  if (view == nullptr) {
    CloseHandle(mapping);
    return nullptr;
  }
  // From here the object owns both handle and view, so the early return below releases them
  // through the destructor.
  std::unique_ptr<MappedPublication> block(new MappedPublication(mapping, view));
  if (view->version != VI_PUBLICATION_VERSION || view->size != sizeof(Publication)) {
    return nullptr;
  }
  return block;
}

MappedPublication::~MappedPublication() {
  UnmapViewOfFile(const_cast<Publication*>(view_));
  CloseHandle(mapping_);
}

std::optional<Publication> MappedPublication::Copy() const { return CopyWhole(MappedBlock(view_)); }

void MappedPublication::Request(std::uint32_t kind, std::uint32_t value) {
  view_->requestKind = kind;
  view_->requestValue = value;
  MemoryBarrier();
  // Raised last, behind the barrier, so that whoever sees the new number finds the kind and value
  // belonging to it.
  InterlockedIncrement(reinterpret_cast<volatile LONG*>(&view_->requestSequence));
}

} // namespace virtual_interface
