#include "exercises/fill.h"

#include <algorithm>

#include "console/messages.h"
#include "console/operations.h"
#include "exercises/generator.h"
#include "exercises/sort.h"
#include "platform/platform.h"

namespace exercises {

constexpr std::int32_t kKeyboard = 1;
constexpr std::uint32_t kGeneratedBound = kTallyBound;
constexpr std::int32_t kStretch = 256;

void FillArray(std::int32_t* elements, std::int32_t count) {
  using namespace console;
  WritePrompt(ToConsoleText(kMethodPrompt));
  static constexpr auto kPrompt = ToConsoleText(kElementPrompt);
  tally.elements = nullptr;
  if (ReadInteger() == kKeyboard) {
    for (std::int32_t i = 0; i < count; ++i) {
      WritePrompt(kPrompt);
      elements[i] = ReadInteger();
    }
    return;
  }
  tally = {elements, count, {}};
  // A stretch drawn, then echoed in one call: the same lines and requests.
  // Against a WriteLabelled a draw: saves 19.4 % generated, 0.0 % typed at 10^6
  // (bench/run.sh --devices, 492553e).
  for (std::int32_t first = 0; first < count; first += kStretch) {
    const std::int32_t size = std::min(count - first, kStretch);
    for (std::int32_t i = first; i < first + size; ++i) {
      Reseed(platform::ClockSeed());
      elements[i] = static_cast<std::int32_t>(Draw(kGeneratedBound));
      ++tally.counts[elements[i]];
    }
    WriteLabelledEach(kPrompt, elements + first, size);
  }
}

}  // namespace exercises
