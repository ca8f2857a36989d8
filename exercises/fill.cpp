#include "exercises/fill.h"

#include "console/messages.h"
#include "console/operations.h"
#include "exercises/generator.h"
#include "platform/platform.h"

namespace exercises {
namespace {

constexpr std::int32_t kKeyboard = 1;
constexpr std::uint32_t kGeneratedBound = 10000;

}  // namespace

void FillArray(std::int32_t* elements, std::int32_t count) {
  using namespace console;
  WritePrompt(ToConsoleText(kMethodPrompt));
  if (ReadInteger() == kKeyboard) {
    for (std::int32_t i = 0; i < count; ++i) {
      WritePrompt(ToConsoleText(kElementPrompt));
      elements[i] = ReadInteger();
    }
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    Reseed(platform::ClockSeed());
    elements[i] = static_cast<std::int32_t>(Draw(kGeneratedBound));
    WriteLabelled(ToConsoleText(kElementPrompt), elements[i]);
  }
}

}  // namespace exercises
