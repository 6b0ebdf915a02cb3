/*
 * Compares watch states by value: state, process id and program name must all match to be equal.
 */
#include "watched.h"

namespace virtual_interface {

bool operator==(const Watched& left, const Watched& right) {
  return left.watch == right.watch && left.processId == right.processId &&
         left.programName == right.programName;
}

bool operator!=(const Watched& left, const Watched& right) { return !(left == right); }

} // namespace virtual_interface
