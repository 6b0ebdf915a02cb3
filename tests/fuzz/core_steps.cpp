#include "core_steps.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fuzz {

const char* const kEntryPoints[11] = {"FT_Open",
                                      "FT_Close",
                                      "FT_ResetDevice",
                                      "FT_SetBaudRate",
                                      "FT_SetDataCharacteristics",
                                      "FT_SetFlowControl",
                                      "FT_ClrRts",
                                      "FT_Purge",
                                      "FT_SetBreakOn",
                                      "FT_SetBreakOff",
                                      "FT_Write"};

namespace {

constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerOk = 1;
constexpr std::uint8_t kBurstMark[2] = {0xB5, 0x7A};

// SplitMix64: a small generator whose whole state is one number.
std::uint64_t Mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::optional<Frame> DecodeFrame(ByteReader& input) {
  Frame frame{};
  switch (input.Below(4)) {
  case 0:
    return std::nullopt;
  case 1:
    frame.fill(input.Byte());
    break;
  case 2: {
    const std::uint8_t start = input.Byte();
    const std::uint8_t step = input.Byte();
    for (std::size_t i = 0; i < kSlots; ++i) {
      frame[i] = static_cast<std::uint8_t>(start + step * i);
    }
    break;
  }
  default: {
    std::uint64_t state = input.Uint32();
    for (std::uint8_t& slot : frame) {
      slot = static_cast<std::uint8_t>(Mix(state));
    }
    break;
  }
  }
  return frame;
}

std::int32_t DecodeRate(ByteReader& input) {
  switch (input.Below(8)) {
  case 0:
    return 0;
  case 1:
    return 30;
  case 2:
    return -1;
  case 3:
    return std::numeric_limits<std::int32_t>::min();
  case 4:
    return std::numeric_limits<std::int32_t>::max();
  case 5:
    return 1000;
  case 6:
    return input.Int32();
  default:
    return -static_cast<std::int32_t>(input.Byte());
  }
}

std::int32_t DecodeStartCode(ByteReader& input) {
  switch (input.Below(4)) {
  case 0:
    return input.Byte();
  case 1:
    return input.Int32();
  case 2:
    return 256 + input.Byte();
  default:
    return -1 - input.Byte();
  }
}

int DecodeAnswer(ByteReader& input) {
  switch (input.Below(4)) {
  case 0:
    return kAnswerYes;
  case 1:
    return kAnswerNo;
  case 2:
    return kAnswerOk;
  default:
    return input.Byte();
  }
}

Burst DecodeBurst(ByteReader& input) {
  Burst burst;
  burst.writers = static_cast<int>(input.Below(4));
  burst.updates = 1 + static_cast<int>(input.Below(32));
  burst.passes = 1 + static_cast<int>(input.Below(8));
  const unsigned setters = input.Below(4);
  for (unsigned i = 0; i < setters; ++i) {
    const bool startCode = input.Flag();
    burst.setters.push_back({startCode, input.Byte()});
  }
  burst.end = static_cast<Burst::End>(input.Below(4));
  return burst;
}

Step DecodeStep(ByteReader& input) {
  Step step;
  const unsigned kind = input.Below(16);
  switch (kind) {
  case 0:
    step.kind = StepKind::Lumivar;
    break;
  case 1:
    step.kind = StepKind::CloseDmx;
    break;
  case 2:
    step.kind = StepKind::UpdateDmx;
    step.frame = DecodeFrame(input);
    break;
  case 3:
    step.kind = StepKind::SetDmxRate;
    step.value = DecodeRate(input);
    break;
  case 4:
    step.kind = StepKind::SetStartCode;
    step.value = DecodeStartCode(input);
    break;
  case 5:
    step.kind = StepKind::Reload;
    break;
  case 6:
    step.kind = StepKind::Fail;
    step.entryPoint = kEntryPoints[input.Below(11)];
    step.count = static_cast<int>(input.Below(8));
    step.count = step.count == 7 ? -1 : step.count;
    step.succeedFirst = static_cast<int>(input.Below(4));
    break;
  case 7:
    step.kind = StepKind::Unplug;
    break;
  case 8:
    step.kind = StepKind::PlugBack;
    break;
  case 9: {
    step.kind = StepKind::DriverModule;
    const unsigned module = input.Below(4);
    step.flag = module != 1;
    if (module == 2) {
      step.entryPoint = kEntryPoints[input.Below(11)];
    }
    break;
  }
  case 10:
    step.kind = StepKind::ThreadStart;
    step.flag = input.Below(4) != 0;
    break;
  case 14:
    step.kind = StepKind::StopInCall;
    step.call = static_cast<int>(input.Below(12));
    step.stopper = static_cast<Stopper>(input.Below(3));
    break;
  case 15:
    step.kind = StepKind::Burst;
    step.burst = DecodeBurst(input);
    break;
  default:
    step.kind = StepKind::SenderTurn;
    step.value = DecodeAnswer(input);
    break;
  }
  return step;
}

std::string DescribeFrame(const std::optional<Frame>& frame) {
  if (!frame) {
    return "null";
  }
  return "[" + std::to_string((*frame)[0]) + ", " + std::to_string((*frame)[1]) + ", ... " +
         std::to_string((*frame)[kSlots - 1]) + "]";
}

const char* EndName(Burst::End end) {
  switch (end) {
  case Burst::End::WaitForPasses:
    return "wait for the passes";
  case Burst::End::CloseDmx:
    return "CloseDmx";
  case Burst::End::Lumivar:
    return "Lumivar";
  case Burst::End::Reload:
    return "Reload";
  }
  return "?";
}

} // namespace

std::vector<Step> DecodeSteps(ByteReader& input) {
  std::vector<Step> steps;
  while (!input.AtEnd() && steps.size() < kMaxSteps) {
    steps.push_back(DecodeStep(input));
  }
  return steps;
}

std::string Describe(const Step& step) {
  switch (step.kind) {
  case StepKind::Lumivar:
    return "Lumivar()";
  case StepKind::CloseDmx:
    return "CloseDmx()";
  case StepKind::UpdateDmx:
    return "UpdateDmx(" + DescribeFrame(step.frame) + ")";
  case StepKind::SetDmxRate:
    return "SetDmxRate(" + std::to_string(step.value) + ")";
  case StepKind::SetStartCode:
    return "SetStartCode(" + std::to_string(step.value) + ")";
  case StepKind::Reload:
    return "unload and load the library";
  case StepKind::Fail:
    return "fail " + step.entryPoint + " " +
           (step.count < 0 ? std::string("always") : std::to_string(step.count) + " times") +
           " after " + std::to_string(step.succeedFirst) + " successes";
  case StepKind::Unplug:
    return "unplug the device";
  case StepKind::PlugBack:
    return "plug the device back";
  case StepKind::DriverModule:
    return !step.flag ? "driver absent"
                      : (step.entryPoint.empty() ? "driver present"
                                                 : "driver present without " + step.entryPoint);
  case StepKind::ThreadStart:
    return step.flag ? "threads can start" : "threads cannot start";
  case StepKind::SenderTurn:
    return "sender turn, answer " + std::to_string(step.value);
  case StepKind::StopInCall: {
    const char* stopper = step.stopper == Stopper::CloseDmx  ? "CloseDmx"
                          : step.stopper == Stopper::Lumivar ? "Lumivar"
                                                             : "the unload";
    return "sender turn, and " + std::string(stopper) + " arrives during its call " +
           std::to_string(step.call);
  }
  case StepKind::Burst: {
    std::string text = "burst: " + std::to_string(step.burst.writers) + " writers x " +
                       std::to_string(step.burst.updates) + " updates, " +
                       std::to_string(step.burst.passes) + " passes, setters";
    for (const Setter& setter : step.burst.setters) {
      text += (setter.startCode ? " SetStartCode(" : " SetDmxRate(") +
              std::to_string(setter.value) + ")";
    }
    return text + ", then " + EndName(step.burst.end);
  }
  }
  return "?";
}

Frame BurstFrame(int writer, int sequence) {
  Frame frame{};
  frame[0] = kBurstMark[0];
  frame[1] = kBurstMark[1];
  frame[2] = static_cast<std::uint8_t>(writer);
  frame[3] = static_cast<std::uint8_t>(sequence);
  std::uint64_t state =
      static_cast<std::uint64_t>(writer) << 32 | static_cast<std::uint32_t>(sequence);
  for (std::size_t i = 4; i < kSlots; i += sizeof(std::uint64_t)) {
    const std::uint64_t bytes = Mix(state);
    std::memcpy(&frame[i], &bytes, std::min(sizeof bytes, kSlots - i));
  }
  return frame;
}

bool ReadBurstFrame(const Frame& frame, int& writer, int& sequence) {
  if (frame[0] != kBurstMark[0] || frame[1] != kBurstMark[1]) {
    return false;
  }
  writer = frame[2];
  sequence = frame[3];
  return BurstFrame(writer, sequence) == frame;
}

} // namespace fuzz
