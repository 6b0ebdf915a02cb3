// The differential fuzzer of the tester's number reading: any byte string (embedded NULs, high
// bytes, long runs of digits) is read by ReadLeadingNumber and by the separate reference, and
// any difference ends the run with both values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "input_count.h"
#include "number_reading.h"
#include "number_reading_reference.h"

namespace {

fuzz::InputCount inputs("fuzz_number_reading");

std::string Shown(const std::optional<std::int32_t>& value) {
  return value ? std::to_string(*value) : std::string("out of range");
}

// The text as C would write it, so that blanks, NULs and high bytes can be seen.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  inputs.Add();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> read = lumivar::tester::ReadLeadingNumber(text);
  const std::optional<std::int32_t> reference = fuzz::ReferenceReading(text);
  if (read != reference) {
    std::fprintf(stderr,
                 "number reading differs on \"%s\" (%zu bytes): ReadLeadingNumber gives %s, "
                 "the reference %s\n",
                 Escaped(text.substr(0, 300)).c_str(), size, Shown(read).c_str(),
                 Shown(reference).c_str());
    std::abort();
  }
  return 0;
}
