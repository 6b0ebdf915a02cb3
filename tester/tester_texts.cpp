/*
 * Builds the box texts by joining the caller's names and paths into fixed sentences, with a
 * doubled "\r" leaving an empty line between parts.
 */
#include "tester_texts.h"

namespace lumivar::tester::texts {

std::string LibraryNotLoaded(const std::vector<std::string>& folders) {
  std::string text = std::string(kLibraryFileName) +
                     " could not be loaded. It was looked for in these folders, in this order:\r";
  for (const std::string& folder : folders) {
    text += "\r" + folder;
  }
  return text + "\r\rNo call reaches the library until it can be loaded from one of them.";
}

std::string EntryNotFound(const std::string& libraryPath, const std::string& entry) {
  return std::string(kLibraryFileName) + " has no entry " + entry + ".\r\rLoaded from:\r" +
         libraryPath + "\r\r" + entry + " is not called.";
}

std::string NumberOutOfRange(const std::string& setter) {
  // These limits repeat, as text, the ones ReadLeadingNumber applies, so the two must change
  // together.
  return "The number for " + setter + " is out of range.\r\rIt must be a whole number from " +
         "-2147483648 to 2147483647. " + setter + " was not called.";
}

} // namespace lumivar::tester::texts
