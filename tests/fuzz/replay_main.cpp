// The fuzzers' own main where libFuzzer is not there (the gcc builds, ThreadSanitizer among
// them): runs the fuzz target on every file of the corpus folders it is given, then on a fixed
// number of inputs made from a fixed seed, the same ones every run.
//
//   fuzz_<name> [--generated N] [--seed S] [--max-length L] FOLDER_OR_FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Run(const std::vector<std::uint8_t>& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--generated N] [--seed S] [--max-length L] FOLDER_OR_FILE...\n",
               program);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  unsigned long generated = 1000;
  unsigned long long seed = 1;
  unsigned long maxLength = 512;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--generated" && hasValue) {
      generated = std::stoul(argv[++i]);
    } else if (argument == "--seed" && hasValue) {
      seed = std::stoull(argv[++i]);
    } else if (argument == "--max-length" && hasValue) {
      maxLength = std::max(1UL, std::stoul(argv[++i]));
    } else if (argument.rfind("--", 0) == 0) {
      return Usage(argv[0]);
    } else if (std::filesystem::is_directory(argument)) {
      for (const auto& entry : std::filesystem::directory_iterator(argument)) {
        if (entry.is_regular_file()) {
          files.push_back(entry.path());
        }
      }
    } else if (std::filesystem::is_regular_file(argument)) {
      files.emplace_back(argument);
    } else {
      std::fprintf(stderr, "%s: no such file or folder: %s\n", argv[0], argument.c_str());
      return 2;
    }
  }
  std::sort(files.begin(), files.end());

  for (const auto& file : files) {
    Run(ReadFile(file));
  }
  std::mt19937_64 random(seed);
  for (unsigned long i = 0; i < generated; ++i) {
    std::vector<std::uint8_t> input(random() % (maxLength + 1));
    for (std::uint8_t& byte : input) {
      byte = static_cast<std::uint8_t>(random());
    }
    Run(input);
  }
  std::fprintf(stderr, "%zu corpus files and %lu inputs from seed %llu replayed\n", files.size(),
               generated, seed);
  return 0;
}
