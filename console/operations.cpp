#include "console/operations.h"

#include "console/input.h"
#include "console/output.h"
#include "console/recorded_code.h"
#include "failures/call_site.h"
#include "failures/failures.h"

namespace console {
namespace {

// Each operation hands its own return point to the check: the failure is
// placed just after the operation's call in its caller, so two calls of one
// operation are told apart.
void Check(const void* failure_address) {
  if (CodeRecorded()) [[unlikely]] {
    failures::SignalFailure(failures::FailureKind::kInOut, failure_address,
                            TakeRecordedCode());
  }
}

}  // namespace

ARRAYS_SINGLE_COPY void WritePrompt(std::string_view text) {
  Append(text, nullptr, false);
  Push();
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY void WriteLabelled(std::string_view text,
                                     std::int32_t value) {
  Append(text, &value, true);
  Push();
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY void WriteCaption(std::string_view text) {
  Append(text, nullptr, true);
  Push();
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY std::int32_t ReadInteger() {
  const std::int32_t value = ReadNumber();
  SkipLine();
  Check(ARRAYS_RETURN_POINT());
  return value;
}

ARRAYS_SINGLE_COPY void WaitForEnter() {
  SkipLine();
  Check(ARRAYS_RETURN_POINT());
}

}  // namespace console
