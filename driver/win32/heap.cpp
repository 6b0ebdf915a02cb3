// operator new and delete on the C heap, for Lumivar.dll and the virtual FTD2XX.DLL.
//
// The C++ runtime's versions throw std::bad_alloc, and linking them brings in the exception
// runtime: the unwinder, whose start-up in a DLL's load takes a lock through winpthreads,
// which keeps a record of the loading thread that is freed only when that thread leaves the
// DLL, which it never does once the DLL is unloaded. Every load and unload would leave a
// thread handle, an event and the exception pool behind in the host. So both DLLs are built
// without exceptions and RTTI and allocate only with new (std::nothrow), whose failure they
// report like any other failure.
#include <cstdlib>
#include <new>

// The C heap is the point here, and no plain operator new is defined on purpose: a use of it
// would link the runtime's, which the checks of the built DLLs then report
// (Library.LinksNoThreadOrExceptionRuntime, VirtualInterface.LinksNoThreadOrExceptionRuntime).
// NOLINTBEGIN(cppcoreguidelines-no-malloc,misc-new-delete-overloads,cert-dcl54-cpp)
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
// NOLINTEND(cppcoreguidelines-no-malloc,misc-new-delete-overloads,cert-dcl54-cpp)
