// Prints the version resource of each Windows binary named on the command line, one line
// each: "<path>: <OriginalFilename> <FileVersion>". Exits 1 if any has none, or if the
// original file name it records is not the name the file ships under (a resource copied
// from another binary).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string FileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

std::string StringValue(const std::vector<char>& info, const char* key) {
  const std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0) {
    return "";
  }
  return value;
}

bool PrintVersionOf(const char* path) {
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeA(path, &ignored));
  if (info.empty() ||
      !GetFileVersionInfoA(path, 0, static_cast<DWORD>(info.size()), info.data())) {
    std::printf("%s: no version resource\n", path);
    return false;
  }
  const std::string original = StringValue(info, "OriginalFilename");
  const std::string version = StringValue(info, "FileVersion");
  std::printf("%s: %s %s\n", path, original.c_str(), version.c_str());
  if (lstrcmpiA(original.c_str(), FileNameOf(path).c_str()) != 0 || version.empty()) {
    std::printf("%s: the resource names another file or no version\n", path);
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  bool allHaveOne = argc > 1;
  for (int i = 1; i < argc; ++i) allHaveOne = PrintVersionOf(argv[i]) && allHaveOne;
  return allHaveOne ? 0 : 1;
}
