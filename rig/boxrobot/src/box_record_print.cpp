// Readable records for test failure messages: line breaks and other control characters in a
// box's text are shown escaped, so a stray "\n" where "\r\n" was meant is visible.
#include "box_robot.h"

#include <cstdio>
#include <sstream>

namespace lumivar::boxrobot {
namespace {

// Quotes and backslashes get a backslash too, so an escape made here can't be mistaken for
// characters that were in the text. Other control characters become hex: a tab prints as \x09. The
// cast to unsigned char keeps bytes from 0x80 up, negative where char is signed, out of that
// branch, and they pass unchanged.
void PrintQuoted(std::ostream& out, const std::string& text) {
  out << '"';
  for (char c : text) {
    if (c == '\r') {
      out << "\\r";
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      // Four characters and the closing zero, which fit the 8 bytes.
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

template <typename T> void PrintOptional(std::ostream& out, const std::optional<T>& value) {
  if (value) {
    out << *value;
  } else {
    out << "none";
  }
}

} // namespace

std::ostream& operator<<(std::ostream& out, Button button) {
  switch (button) {
  case Button::Ok:
    return out << "Ok";
  case Button::Cancel:
    return out << "Cancel";
  case Button::Yes:
    return out << "Yes";
  case Button::No:
    return out << "No";
  }
  // Reached only by a number outside the enum: 9 prints as "Button(9)" instead of leaving the
  // message blank.
  return out << "Button(" << static_cast<int>(button) << ")";
}

std::ostream& operator<<(std::ostream& out, Answer answer) {
  switch (answer) {
  case Answer::Ok:
    return out << "Ok";
  case Answer::Cancel:
    return out << "Cancel";
  case Answer::Yes:
    return out << "Yes";
  case Answer::No:
    return out << "No";
  case Answer::Leave:
    return out << "Leave";
  }
  return out << "Answer(" << static_cast<int>(answer) << ")";
}

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
  switch (outcome) {
  case Outcome::Open:
    return out << "open";
  case Outcome::Answered:
    return out << "answered";
  case Outcome::TimedOut:
    return out << "timed out";
  case Outcome::Vanished:
    return out << "vanished";
  }
  return out << "Outcome(" << static_cast<int>(outcome) << ")";
}

// Writes one line without a line break at its end, so Describe can place the breaks itself. Empty
// optionals print as "none".
std::ostream& operator<<(std::ostream& out, const BoxRecord& box) {
  PrintQuoted(out, box.title);
  out << ": ";
  PrintQuoted(out, box.text);
  out << " [";
  for (std::size_t i = 0; i < box.buttons.size(); ++i) {
    out << (i ? " " : "") << box.buttons[i];
  }
  out << "] default ";
  PrintOptional(out, box.defaultButton);
  // The owner is a window handle, so it prints as a pointer, in the form the C++ library gives
  // pointers.
  out << (box.hasIcon ? ", icon" : ", no icon") << ", owner " << box.owner << ", thread "
      << box.threadId << "; seen at " << box.seenAt.count() << " ms, planned " << box.planned
      << ", pressed ";
  PrintOptional(out, box.pressed);
  out << ", " << box.outcome;
  // A box still open has no closing time, so its line ends with the outcome.
  if (box.closedAt) {
    out << " at " << box.closedAt->count() << " ms";
  }
  return out;
}

// An empty list gives just "0 boxes"; one box gives "1 box:" and then its line, marked #0. For a
// list taken from Boxes(), that number is the index that Box and AnswerBox take.
std::string Describe(const std::vector<BoxRecord>& boxes) {
  std::ostringstream out;
  out << boxes.size() << (boxes.size() == 1 ? " box" : " boxes") << (boxes.empty() ? "" : ":");
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    out << "\n  #" << i << " " << boxes[i];
  }
  return out.str();
}

} // namespace lumivar::boxrobot
