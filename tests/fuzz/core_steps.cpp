/*
 * Turns fuzz bytes into step arguments, words them for a finding's report, and makes and
 * recognizes the frames of a burst. The decoders take bytes from one shared reader in a fixed
 * order, so reading more or fewer in one shifts the meaning of what follows. BurstFrame and
 * ReadBurstFrame must change together, since the second checks a frame by making it again with the
 * first.
 */
#include "core_steps.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fuzz {
namespace {

// An input holds a position in this table, so reordering it makes saved inputs pick other calls.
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

constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerOk = 1;
constexpr std::uint8_t kBurstMark[2] = {0xB5, 0x7A};

// SplitMix64: a small generator whose whole state is one number.
std::uint64_t Mix(std::uint64_t& state) {
  // Advances the caller's state, so repeated calls on one variable give a sequence fixed by its
  // first value.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

} // namespace

std::string DecodeEntryPoint(ByteReader& input) { return kEntryPoints[input.Below(11)]; }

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
      // The sum is cut to its low byte, so the ramp wraps: start 250 and step 3 give 250, 253, 0,
      // 3.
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
  // At most 32, so a writer's sequence numbers fit the one header byte BurstFrame gives them.
  burst.updates = 1 + static_cast<int>(input.Below(32));
  burst.passes = 1 + static_cast<int>(input.Below(8));
  const unsigned setters = input.Below(4);
  for (unsigned i = 0; i < setters; ++i) {
    const bool startCode = input.Flag();
    burst.setters.push_back({startCode, input.Byte()});
  }
  // Relies on the values of End being 0 to 3; DescribeBurst indexes its names by them too.
  burst.end = static_cast<Burst::End>(input.Below(4));
  return burst;
}

std::string DescribeFrame(const std::optional<Frame>& frame) {
  if (!frame) {
    return "null";
  }
  return "[" + std::to_string((*frame)[0]) + ", " + std::to_string((*frame)[1]) + ", ... " +
         std::to_string((*frame)[kSlots - 1]) + "]";
}

const char* StopperName(Stopper stopper) {
  switch (stopper) {
  case Stopper::CloseDmx:
    return "CloseDmx";
  case Stopper::Lumivar:
    return "Lumivar";
  case Stopper::Reload:
    return "the unload";
  }
  return "?";
}

std::string DescribeBurst(const Burst& burst) {
  static const char* const kEnds[] = {"wait for the passes", "CloseDmx", "Lumivar", "Reload"};
  std::string text = "burst: " + std::to_string(burst.writers) + " writers x " +
                     std::to_string(burst.updates) + " updates, " +
                     std::to_string(burst.passes) + " passes, setters";
  for (const Setter& setter : burst.setters) {
    text += (setter.startCode ? " SetStartCode(" : " SetDmxRate(") +
            std::to_string(setter.value) + ")";
  }
  return text + ", then " + kEnds[static_cast<int>(burst.end)];
}

Frame BurstFrame(const BurstFrameId& id) {
  Frame frame{};
  frame[0] = kBurstMark[0];
  frame[1] = kBurstMark[1];
  frame[2] = static_cast<std::uint8_t>(id.writer);
  frame[3] = static_cast<std::uint8_t>(id.sequence);
  // Low byte first: burst 300 is stored as 44 and 1.
  frame[4] = static_cast<std::uint8_t>(id.burst);
  frame[5] = static_cast<std::uint8_t>(id.burst >> 8);
  // The three numbers take separate bits, so different ids seed the generator differently. The
  // sequence goes in whole while the header keeps one byte of it: 256 would read back as 0, and
  // ReadBurstFrame would refuse the frame. Sequences must stay within 0 to 255.
  std::uint64_t state = static_cast<std::uint64_t>(static_cast<std::uint16_t>(id.burst)) << 48 |
                        static_cast<std::uint64_t>(static_cast<std::uint8_t>(id.writer)) << 32 |
                        static_cast<std::uint32_t>(id.sequence);
  for (std::size_t i = 6; i < kSlots; i += sizeof(std::uint64_t)) {
    const std::uint64_t bytes = Mix(state);
    // After the header come 63 whole words and 2 bytes, so the copy at 510 is cut short to stay
    // inside the frame.
    std::memcpy(&frame[i], &bytes, std::min(sizeof bytes, kSlots - i));
  }
  return frame;
}

bool ReadBurstFrame(const Frame& frame, BurstFrameId& id) {
  if (frame[0] != kBurstMark[0] || frame[1] != kBurstMark[1]) {
    return false;
  }
  id.writer = frame[2];
  id.sequence = frame[3];
  id.burst = frame[4] | frame[5] << 8;
  // Comparing every slot catches a frame whose header is from one id and whose later bytes are
  // from another. On a mismatch here id is already overwritten, so it means something only when
  // the result is true.
  return BurstFrame(id) == frame;
}

} // namespace fuzz
