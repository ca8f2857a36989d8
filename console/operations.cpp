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
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY void WriteLabelled(std::string_view text, std::int32_t value) {
  Append(text, &value, true);
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY void WriteLabelledEach(std::string_view text, const std::int32_t* values,
                                          std::int32_t count) {
  auto left = static_cast<std::size_t>(count < 0 ? 0 : count);
  while (left > 0) {
    const std::size_t done = AppendLabelledLines(text, values, left);
    values += done;
    left -= done;
    Check(ARRAYS_RETURN_POINT());
  }
}

ARRAYS_SINGLE_COPY void WriteCaption(std::string_view text) {
  Append(text, nullptr, true);
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY std::int32_t ReadInteger() {
  const std::int32_t value = ReadNumber();
  Check(ARRAYS_RETURN_POINT());
  return value;
}

ARRAYS_SINGLE_COPY void WaitForEnter() {
  SkipLine();
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY void WriteHeldOutput() {
  SendHeldStoringFailure();
  Check(ARRAYS_RETURN_POINT());
}

}  // namespace console
