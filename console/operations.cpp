#include "console/operations.h"

#include "console/messages.h"
#include "console/number.h"
#include "console/streams.h"
#include "failures/call_site.h"
#include "failures/failures.h"

namespace console {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Every operation writes less than one block, so it fills at most one: the
// output handed to the writer keeps one note for each block (streams.cpp).
static_assert(kLongestMessage + kMaxDecimalSize + kLineEnd.size() <
              kStreamBufferSize);

// Each operation hands its own return point to the check: the failure is
// placed just after the operation's call in its caller, so two calls of one
// operation are told apart.
void Check(const void* failure_address) {
  if (!CheckPending()) [[likely]] return;
  if (const IoFailure failure = EndOperation(failure_address)) {
    failures::SignalFailure(failures::FailureKind::kInOut, failure.address,
                            failure.code);
  }
}

}  // namespace

ARRAYS_SINGLE_COPY void WritePrompt(std::string_view text) {
  AppendText(text);
  Push();
  Check(ARRAYS_RETURN_POINT());
}

ARRAYS_SINGLE_COPY void WriteLabelled(std::string_view text,
                                     std::int32_t value) {
  AppendLabelledLine(text, value);
  Push();
  Check(ARRAYS_RETURN_POINT());
}

// Lines are appended as far as one that makes a block leave, and the check
// follows each such stretch, as it follows each line: between two checks
// nothing is sent.
ARRAYS_SINGLE_COPY void WriteLabelledEach(std::string_view text,
                                          const std::int32_t* values,
                                          std::int32_t count) {
  auto left = static_cast<std::size_t>(count < 0 ? 0 : count);
  while (left > 0) {
    const std::size_t done = AppendLabelledLines(text, values, left);
    values += done;
    left -= done;
    Push();
    Check(ARRAYS_RETURN_POINT());
  }
}

ARRAYS_SINGLE_COPY void WriteCaption(std::string_view text) {
  AppendLine(text);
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
