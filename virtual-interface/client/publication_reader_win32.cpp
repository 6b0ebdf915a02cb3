#include "publication_reader_win32.h"

#include <tlhelp32.h>

#include <string>
#include <utility>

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
  // Of the running processes that publish a block, the one whose block holds the largest load
  // number: the newest publisher that still runs. Null if none does.
  static std::unique_ptr<WatchedBlock> NewestRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
      return nullptr;
    }
    std::unique_ptr<WatchedBlock> newest;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != FALSE;
         more = Process32NextW(snapshot, &entry)) {
      std::unique_ptr<WatchedBlock> block = Open(entry.th32ProcessID);
      if (block && (!newest || block->Load() > newest->Load())) {
        newest = std::move(block);
      }
    }
    CloseHandle(snapshot);
    return newest;
  }
  ~WatchedBlock() { CloseHandle(process_); }
  // It owns the process handle.
  WatchedBlock(const WatchedBlock&) = delete;
  WatchedBlock& operator=(const WatchedBlock&) = delete;

  DWORD ProcessId() const { return processId_; }
  std::uint32_t Load() const { return block_->Load(); }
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
  if (watched_ && watched_->Ended()) {
    watched_.reset();
    lookedForAt_ = 0; // the next newest that runs is looked for again
  }
  if (!onlyProcess_) {
    FollowNewest();
  } else if (!watched_) {
    watched_ = WatchedBlock::Open(*onlyProcess_);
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

// The newest publisher while it runs. Once it has ended, the running one that loaded the
// virtual interface last, looked for among all processes only when something changed: a
// load came since the last search, or the one watched has ended. Between those nothing can
// become newer than the one found: every new load becomes the newest publisher.
void PublicationReader::FollowNewest() {
  const std::optional<NewestLoad> newest = ReadNewest();
  if (!newest || (watched_ && watched_->ProcessId() == newest->processId)) {
    return;
  }
  if (std::unique_ptr<WatchedBlock> block = WatchedBlock::Open(newest->processId)) {
    watched_ = std::move(block);
    return;
  }
  if (lookedForAt_ != newest->load) {
    watched_ = WatchedBlock::NewestRunning();
    lookedForAt_ = newest->load;
  }
}

// None before the first load, or while a load was changing the block.
std::optional<PublicationReader::NewestLoad> PublicationReader::ReadNewest() {
  // Once mapped, the block stays mapped: it then outlives every publisher, and the next one
  // to load the virtual interface writes into the same block.
  if (newest_ == nullptr) {
    newestMapping_ = OpenFileMappingA(FILE_MAP_READ, FALSE, VI_NEWEST_PUBLISHER);
    if (newestMapping_ == nullptr) {
      return std::nullopt;
    }
    newest_ = static_cast<const volatile VirtualInterfaceNewestPublisher*>(MapViewOfFile(
        newestMapping_, FILE_MAP_READ, 0, 0, sizeof(VirtualInterfaceNewestPublisher)));
    if (newest_ == nullptr) {
      CloseHandle(newestMapping_);
      newestMapping_ = nullptr;
      return std::nullopt;
    }
  }
  const std::uint32_t load = newest_->load;
  MemoryBarrier();
  const DWORD processId = newest_->processId;
  MemoryBarrier();
  // The load is read again after the barrier: a load in another process may have moved it.
  // cppcheck-suppress knownConditionTrueFalse
  if (load == 0 || newest_->load != load) {
    return std::nullopt;
  }
  return NewestLoad{processId, load};
}

Watched PublicationReader::NotWatching() const {
  if (!onlyProcess_) {
    return {};
  }
  const Watch watch = Running(*onlyProcess_) ? Watch::WaitingForProcess : Watch::NotRunning;
  return {watch, *onlyProcess_, {}};
}

} // namespace virtual_interface
