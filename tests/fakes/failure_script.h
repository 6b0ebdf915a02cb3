// Which calls of the fake driver fail, by entry point name: after some calls that succeed,
// for a number of calls, or (a negative count) for every call from then on. The fake driver
// keeps one.
#ifndef LUMIVAR_TESTS_FAKES_FAILURE_SCRIPT_H
#define LUMIVAR_TESTS_FAKES_FAILURE_SCRIPT_H

#include <map>
#include <string>

namespace fakes {

class FailureScript {
public:
  // Replaces whatever was scripted for `name`.
  void Fail(const std::string& name, int count, int succeedFirst) {
    failures_[name] = {succeedFirst, count};
  }
  void Clear() { failures_.clear(); }

  // Whether this call of `name` fails; the call counts against the script.
  bool ShouldFail(const std::string& name) {
    const auto found = failures_.find(name);
    if (found == failures_.end()) {
      return false;
    }
    Failure& failure = found->second;
    if (failure.succeedFirst > 0) {
      --failure.succeedFirst;
      return false;
    }
    if (failure.count == 0) {
      return false;
    }
    if (failure.count > 0) {
      --failure.count;
    }
    return true;
  }

private:
  struct Failure {
    int succeedFirst;
    int count;
  };
  std::map<std::string, Failure> failures_;
};

} // namespace fakes

#endif
