// A box text made of one of the library's fixed texts and a number after it ("Changed to 30"),
// put together in room of its own: composing it takes no allocation, so nothing of the C++
// runtime that could fail or throw runs on the way to a box.
#ifndef LUMIVAR_MESSAGE_TEXT_H
#define LUMIVAR_MESSAGE_TEXT_H

#include <cstdint>

namespace lumivar {

class TextWithNumber {
public:
  TextWithNumber(const char* text, std::int64_t number);
  const char* Text() const { return text_; }

private:
  // The longest fixed text that takes a number is under 50 characters, and a 64-bit number in
  // decimal is at most 20 more.
  char text_[96] = {};
};

} // namespace lumivar

#endif
