#include "console/operations.h"

#include "console/streams.h"
#include "driver/failures.h"

namespace console {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The operations stay real calls (never inlined) and hand their own return
// address to the check: the failure is placed just after the operation's call
// in its caller, so two call sites of one operation are told apart.
void Check(const void* failure_address) {
  if (RecordedCode() != 0) {
    driver::SignalFailure(driver::FailureKind::kInOut, failure_address);
  }
}

}  // namespace

[[gnu::noinline]] void WritePrompt(std::string_view text) {
  Append(text);
  Push();
  Check(__builtin_return_address(0));
}

[[gnu::noinline]] void WriteLabelled(std::string_view text,
                                     std::int32_t value) {
  // Three appends, not one: when a request fails inside one of them, only the
  // rest of that piece is lost, and the later pieces still go out.
  Append(text);
  AppendDecimal(value);
  Append(kLineEnd);
  Push();
  Check(__builtin_return_address(0));
}

[[gnu::noinline]] void WriteCaption(std::string_view text) {
  Append(text);
  Append(kLineEnd);
  Push();
  Check(__builtin_return_address(0));
}

[[gnu::noinline]] std::int32_t ReadInteger() {
  const std::int32_t value = ReadNumber();
  SkipLine();
  Check(__builtin_return_address(0));
  return value;
}

[[gnu::noinline]] void WaitForEnter() {
  SkipLine();
  Check(__builtin_return_address(0));
}

}  // namespace console
