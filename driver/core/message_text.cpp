/*
 * Prints the text and the decimal number into the object's own buffer, cut at 95 characters.
 */
#include "message_text.h"

#include <cstdio>

namespace lumivar {

TextWithNumber::TextWithNumber(const char* text, std::int64_t number) {
  std::snprintf(text_, sizeof text_, "%s%lld", text, static_cast<long long>(number));
}

} // namespace lumivar
