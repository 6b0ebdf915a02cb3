#include "publication_reader_win32.h"

#include <string>

#include "mapped_publication_win32.h"
#include "wide_text.h"

namespace virtual_interface {
namespace {

bool Running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

bool Running(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) {
    return false;
  }
  const bool running = Running(process);
  CloseHandle(process);
  return running;
}

// The file name of the process's program, empty if the system does not tell.
std::string ProgramNameOf(HANDLE process) {
  wchar_t path[MAX_PATH];
  DWORD length = MAX_PATH;
  if (!QueryFullProcessImageNameW(process, 0, path, &length)) {
    return {};
  }
  const std::wstring full(path, length);
  return Utf8(full.substr(full.find_last_of(L"\\/") + 1));
}

} // namespace

// The block of one running process, mapped, with a handle to the process to tell when it
// ends.
class PublicationReader::WatchedBlock {
public:
  // Null unless the process runs and publishes a block.
  static std::unique_ptr<WatchedBlock> Open(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
      return nullptr;
    }
    std::unique_ptr<WatchedBlock> block(new WatchedBlock(processId, process));
    if (!Running(process)) {
      return nullptr;
    }
    block->block_ = MappedPublication::Open(processId);
    if (!block->block_) {
      return nullptr;
    }
    block->programName_ = ProgramNameOf(process);
    return block;
  }
  ~WatchedBlock() { CloseHandle(process_); }
  // It owns the process handle.
  WatchedBlock(const WatchedBlock&) = delete;
  WatchedBlock& operator=(const WatchedBlock&) = delete;

  DWORD ProcessId() const { return processId_; }
  bool Ended() const { return !Running(process_); }
  Watched Watching() const { return {Watch::Watching, processId_, programName_}; }
  std::optional<Publication> Copy() const { return block_->Copy(); }
  void Request(std::uint32_t kind, std::uint32_t value) { block_->Request(kind, value); }

private:
  WatchedBlock(DWORD processId, HANDLE process) : processId_(processId), process_(process) {}

  DWORD processId_;
  HANDLE process_;
  std::string programName_;
  std::unique_ptr<MappedPublication> block_;
};

PublicationReader::PublicationReader(std::optional<DWORD> onlyProcess)
    : onlyProcess_(onlyProcess) {}

PublicationReader::~PublicationReader() {
  watched_.reset();
  if (newest_ != nullptr)
    UnmapViewOfFile(const_cast<VirtualInterfaceNewestPublisher*>(newest_));
  if (newestMapping_ != nullptr)
    CloseHandle(newestMapping_);
}

Look PublicationReader::Read() {
  const DWORD wanted = WantedProcess();
  if (watched_ && (watched_->ProcessId() != wanted || watched_->Ended())) {
    watched_.reset();
  }
  if (!watched_ && wanted != 0) {
    watched_ = WatchedBlock::Open(wanted);
  }
  if (!watched_) {
    return {NotWatching(), std::nullopt};
  }
  return {watched_->Watching(), watched_->Copy()};
}

void PublicationReader::Request(std::uint32_t kind, std::uint32_t value) {
  if (watched_) {
    watched_->Request(kind, value);
  }
}

DWORD PublicationReader::WantedProcess() {
  if (onlyProcess_) {
    return *onlyProcess_;
  }
  // Once mapped, the block stays mapped: it then outlives every publisher, and the next one
  // to load the virtual interface writes into the same block.
  if (newest_ == nullptr) {
    newestMapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, VI_NEWEST_PUBLISHER);
    if (newestMapping_ == nullptr) {
      return 0;
    }
    newest_ = static_cast<const volatile VirtualInterfaceNewestPublisher*>(MapViewOfFile(
        newestMapping_, FILE_MAP_READ, 0, 0, sizeof(VirtualInterfaceNewestPublisher)));
    if (newest_ == nullptr) {
      CloseHandle(newestMapping_);
      newestMapping_ = nullptr;
      return 0;
    }
  }
  return newest_->processId;
}

Watched PublicationReader::NotWatching() const {
  if (!onlyProcess_) {
    return {};
  }
  const Watch watch = Running(*onlyProcess_) ? Watch::WaitingForProcess : Watch::NotRunning;
  return {watch, *onlyProcess_, {}};
}

} // namespace virtual_interface
