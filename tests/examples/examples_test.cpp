// The examples of the host programmer's guide: the C one is built against the package's
// import library and run on the virtual interface (the Node.js and C# ones run in
// node_example_test and csharp_example_test); the C#, Python, VBA and Node.js ones are read
// and their declarations held against the library's export table and the header's prototypes.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lumivar.h"
#include "program_folder.h"
#include "watched_host_expectations.h"

namespace {

using lumivar::tests::HostRun;
using lumivar::tests::Quoted;
using lumivar::tests::RunWatchedHost;

// The C example fades channel 1 up and channel 2 down and ends on 255 and 0. CloseDmx stops
// at once, so those levels are on the line only if the example gave a frame carrying them
// the time to go out whole before it closed.
TEST(ExamplesTest, TheCExampleRunsOnTheVirtualInterfaceAndEndsOnItsLastLevels) {
  const HostRun run = RunWatchedHost(Quoted(ProgramFolder() + "\\fade_channel.exe"),
                                     ProgramFolder() + "\\fade_channel.output");
  lumivar::tests::ExpectAnOpenAndAClose(run);
  EXPECT_FALSE(run.frames.empty()) << "no frame on the line";
  lumivar::tests::ExpectTheLastFrameBeforeTheCloseToCarry(run, 255, 0);
}

// What the library's own header says each export takes, in bytes of arguments. Only the
// declarations' types are read: the test program does not link the library.
template <typename... Args> std::size_t ArgumentBytes(std::int32_t(LUMIVAR_CALL*)(Args...)) {
  return (std::size_t{0} + ... + sizeof(Args));
}
#define LUMIVAR_ARGUMENT_BYTES(name) ArgumentBytes(static_cast<decltype(&::name)>(nullptr))

const std::map<std::string, std::size_t>& ExportsFromTheHeader() {
  static const std::map<std::string, std::size_t> exports = {
      {"Lumivar", LUMIVAR_ARGUMENT_BYTES(Lumivar)},
      {"CloseDmx", LUMIVAR_ARGUMENT_BYTES(CloseDmx)},
      {"UpdateDmx", LUMIVAR_ARGUMENT_BYTES(UpdateDmx)},
      {"SetDmxRate", LUMIVAR_ARGUMENT_BYTES(SetDmxRate)},
      {"SetStartCode", LUMIVAR_ARGUMENT_BYTES(SetStartCode)},
  };
  return exports;
}

std::string ReadExample(const std::string& relative) {
  std::ifstream file(std::string(LUMIVAR_EXAMPLES_DIR) + "/" + relative);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct Language {
  const char* name;
  const char* file;
  const char* declaration; // groups: the export's name, its parameter list
  const char* convention;  // must stand in the file: the stdcall convention is asked for
  // Each parameter as the language writes it, and the bytes it passes.
  std::vector<std::pair<std::string, std::size_t>> parameterBytes;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

std::vector<std::string> Parameters(const std::string& list) {
  std::vector<std::string> parameters;
  std::stringstream in(list);
  for (std::string parameter; std::getline(in, parameter, ',');) {
    parameter = std::regex_replace(parameter, std::regex("^\\s+|\\s+$"), "");
    if (!parameter.empty()) {
      parameters.push_back(parameter);
    }
  }
  return parameters;
}

class ExampleDeclarationsTest : public ::testing::TestWithParam<Language> {};

TEST_P(ExampleDeclarationsTest, MatchTheExportsAndTheirArguments) {
  const Language& language = GetParam();
  const std::string text = ReadExample(language.file);
  ASSERT_FALSE(text.empty()) << language.file;
  EXPECT_NE(text.find(language.convention), std::string::npos);

  std::map<std::string, std::size_t> declared;
  const std::regex declaration(language.declaration);
  for (auto match = std::sregex_iterator(text.begin(), text.end(), declaration);
       match != std::sregex_iterator(); ++match) {
    std::size_t bytes = 0;
    for (const std::string& parameter : Parameters((*match)[2].str())) {
      bool known = false;
      for (const auto& [pattern, size] : language.parameterBytes) {
        if (std::regex_match(parameter, std::regex(pattern))) {
          bytes += size;
          known = true;
        }
      }
      EXPECT_TRUE(known) << (*match)[1] << ": no size known for '" << parameter << "'";
    }
    declared[(*match)[1].str()] = bytes;
  }
  EXPECT_EQ(declared, ExportsFromTheHeader());
}

// A pointer parameter passes as many bytes as a pointer of the library has: this test is
// built as the library is, 32-bit or 64-bit.
constexpr std::size_t kPointerBytes = sizeof(void*);

std::vector<Language> Languages() {
  std::vector<Language> languages = {
      {"CSharp", "csharp/Dmx.cs", R"(static extern int (\w+)\(([^)]*)\);)",
       "CallingConvention = CallingConvention.StdCall",
       {{R"(int \w+)", 4}, {R"(byte\[\] \w+)", kPointerBytes}}},
      {"Python", "python/dmx.py", R"(lumivar\.(\w+)\.argtypes = \[([^\]]*)\])",
       "ctypes.WinDLL(",
       {{R"(ctypes\.c_int32)", 4}, {R"(ctypes\.POINTER\(ctypes\.c_uint8\))", kPointerBytes}}},
      {"Node", "node/lumivar.js", R"(library\.func\('int32_t __stdcall (\w+)\(([^)]*)\)'\))",
       "__stdcall", {{R"(int32_t \w+)", 4}, {R"(const uint8_t \*\w+)", kPointerBytes}}},
      {"VbaPtrSafe", "vba/Dmx.bas",
       R"re(Declare PtrSafe Function (\w+) Lib "Lumivar\.dll" \(([^)]*)\))re", "#If VBA7 Then",
       {{R"(ByVal \w+ As Long)", 4}, {R"(ByRef \w+ As Byte)", kPointerBytes}}},
  };
  if (kPointerBytes == 4) { // VB6 and VBA before version 7 run as 32-bit programs only
    languages.push_back({"Vba", "vba/Dmx.bas",
                         R"re(Declare Function (\w+) Lib "Lumivar\.dll" \(([^)]*)\))re",
                         "Declare Function", {{R"(ByVal \w+ As Long)", 4}, {R"(ByRef \w+ As Byte)", 4}}});
  }
  return languages;
}

INSTANTIATE_TEST_SUITE_P(Languages, ExampleDeclarationsTest, ::testing::ValuesIn(Languages()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
