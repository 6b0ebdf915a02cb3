// The library loaded away from its preferred base. Windows loads a DYNAMIC_BASE DLL at an
// address of its own at every boot; Wine loads it at its preferred base whenever that range
// is free. With the range taken before the load, the loader must relocate the library, and
// only a library that carries its relocations then loads and works.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dll_fixture.h"

namespace {

using ::testing::ElementsAre;

// What a loader reads to place an image: the range it asks for (its optional header's image
// base and size), and whether it carries the base relocations that let it lie elsewhere.
struct ImageLayout {
  std::uintptr_t base;
  std::size_t size;
  bool relocatable;
};

// The file a module was loaded from; with no module, this program's.
std::string PathOf(HMODULE module) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  return {path, length};
}

// Lumivar.dll beside this program, where the fixture's LoadLibraryA("Lumivar.dll") finds it.
std::string LibraryBesideThisProgram() {
  const std::string program = PathOf(nullptr);
  return program.substr(0, program.find_last_of('\\') + 1) + "Lumivar.dll";
}

// The layout read off the file's PE header, if it is a PE image of this program's bitness
// (the only one this program could load).
std::optional<ImageLayout> LayoutOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  IMAGE_DOS_HEADER dos{};
  file.read(reinterpret_cast<char*>(&dos), sizeof dos);
  if (!file || dos.e_magic != IMAGE_DOS_SIGNATURE) {
    return std::nullopt;
  }
  IMAGE_NT_HEADERS nt{};
  file.seekg(dos.e_lfanew);
  file.read(reinterpret_cast<char*>(&nt), sizeof nt);
  const IMAGE_OPTIONAL_HEADER& optional = nt.OptionalHeader;
  if (!file || nt.Signature != IMAGE_NT_SIGNATURE ||
      optional.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) {
    return std::nullopt;
  }
  const bool relocatable = optional.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_BASERELOC &&
                           optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size != 0;
  return ImageLayout{static_cast<std::uintptr_t>(optional.ImageBase), optional.SizeOfImage,
                     relocatable};
}

// Reserves the library's preferred range for as long as it lives. A base class of the fixture
// below, ahead of DllTest, so that the range is taken before DllTest loads the library and
// given back only after DllTest has unloaded it. A library without relocations is left its
// range: Wine would map it elsewhere all the same, unrelocated, and its loader then faults on
// an address of the preferred range, and the process hangs in Wine's crash handling.
class PreferredRangeTaken {
public:
  PreferredRangeTaken(const PreferredRangeTaken&) = delete;
  PreferredRangeTaken& operator=(const PreferredRangeTaken&) = delete;

protected:
  PreferredRangeTaken()
      : path(LibraryBesideThisProgram()), layout(LayoutOf(path)),
        reserved(layout && layout->relocatable
                     ? VirtualAlloc(reinterpret_cast<void*>(layout->base), layout->size,
                                    MEM_RESERVE, PAGE_NOACCESS)
                     : nullptr) {}
  ~PreferredRangeTaken() {
    if (reserved != nullptr) {
      VirtualFree(reserved, 0, MEM_RELEASE);
    }
  }

  const std::string path;
  const std::optional<ImageLayout> layout;
  void* const reserved;
};

class DllRelocationTest : public PreferredRangeTaken, public DllTest {};

TEST_F(DllRelocationTest, OpensSendsAndClosesLoadedAwayFromItsPreferredBase) {
  ASSERT_TRUE(layout) << path << " has no PE header of this program's bitness";
  ASSERT_TRUE(layout->relocatable)
      << "Lumivar.dll carries no base relocations: no loader can move it from its preferred "
         "base 0x"
      << std::hex << layout->base << ", so its range was not taken";
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(reserved), layout->base)
      << "the preferred range at 0x" << std::hex << layout->base << " could not be reserved";
  ASSERT_NE(dll.Module(), nullptr)
      << "Lumivar.dll does not load with its preferred base 0x" << std::hex << layout->base
      << " taken: the loader could not relocate it";
  EXPECT_STRCASEEQ(PathOf(dll.Module()).c_str(), path.c_str())
      << "the library loaded is not the file read";
  EXPECT_NE(reinterpret_cast<std::uintptr_t>(dll.Module()), layout->base)
      << "loaded at its preferred base all the same";

  OpenInterface();
  EXPECT_THAT(Boxes(), ElementsAre(expected::kBanner, expected::kReady));
  std::uint8_t levels[512];
  for (std::size_t slot = 0; slot < 512; ++slot) {
    levels[slot] = static_cast<std::uint8_t>(slot * 37 + 11);
  }
  ASSERT_EQ(dll.UpdateDmx(levels), 1);
  // Frame `framesTotal` is the next to begin, and the sender may have taken its levels just
  // before the hand-over; the one after it takes them after.
  const std::uint64_t carrying = device.ReadCounters().framesTotal + 1;
  ASSERT_TRUE(WaitForFrames(carrying + 1));
  const std::optional<virtual_interface::Frame> frame = device.ReadFrame(carrying);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->startCode, 0);
  ASSERT_EQ(frame->slotCount, 512u);
  const auto [handedOver, sent] =
      std::mismatch(std::begin(levels), std::end(levels), std::begin(frame->slots));
  EXPECT_TRUE(handedOver == std::end(levels))
      << "frame " << frame->number << ", slot " << handedOver - levels + 1 << ": " << +*sent
      << ", handed over " << +*handedOver;

  EXPECT_EQ(dll.CloseDmx(), 1);
  EXPECT_THAT(BoxesFrom(2), ElementsAre(expected::kClosed));
  EXPECT_EQ(OpenHandle(), 0u);
  ExpectNoViolations();
}

} // namespace
