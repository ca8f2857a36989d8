#include "console/output.h"

#include <cstring>

#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {

detail::OutputStream detail::output;

using detail::kLineMove;
using detail::output;

namespace {

bool Open() noexcept {
  const platform::OutputKind kind = platform::OpenStandardOutput();
  if (kind == platform::OutputKind::kUnavailable ||
      kind == platform::OutputKind::kUndetermined) {
    RecordOwnCode(kOutputUnavailable);
    return false;
  }
  output.open = true;
  output.console = kind == platform::OutputKind::kCharacterDevice;
  output.held = 0;
  return true;
}

// The lines of `values` made in `made`, after its text, and moved where they
// go in kLineMove bytes; with kRepeats a value's line is made once for the
// run of equal values it starts, with kLeads a value with the sign and the
// digits before the last four of the line before takes only its last four.
// They stop where a request fails; returns how many went in.
template <bool kRepeats, bool kLeads>
std::size_t MakeLines(unsigned char* made, std::size_t text_end,
                      const std::int32_t* values, std::size_t count) noexcept {
  char* const digits = reinterpret_cast<char*>(made + text_end);
  const std::int32_t* const end = values + count;
  std::size_t held = output.held, line_end = 0;
  std::uint32_t lead = 0;  // the line's sign and digits before its last four; 0: none
  for (const std::int32_t* next = values; next != end;) {
    const std::int32_t value = *next;
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? 0u - value : value);
    const std::uint32_t value_lead = (magnitude / 10000) << 1 | (value < 0);
    if (kLeads && value_lead == lead && magnitude >= 10000) {
      std::memcpy(made + line_end - 6, detail::kFourDigits.entries[magnitude % 10000], 8);
    } else {
      line_end = text_end + FormatDecimalLine(value, digits);
      lead = value_lead;
    }
    do {
      std::memcpy(output.buffer + held, made, kLineMove);
      held += line_end;
      ++next;
      if (held >= kOutputBufferSize) [[unlikely]] {
        if (!detail::SendFilledBlock(held - line_end, text_end, line_end - 2, line_end)) {
          return static_cast<std::size_t>(next - values);
        }
        held = output.held;
      }
    } while (kRepeats && next != end && *next == value);
  }
  output.held = held;
  return count;
}

}  // namespace

bool detail::SendFilledBlock(std::size_t start, std::size_t text_end,
                             std::size_t value_end, std::size_t line_end) noexcept {
  const std::size_t kept_after_failure =
      start + (start + text_end >= kOutputBufferSize    ? text_end
               : start + value_end >= kOutputBufferSize ? value_end
                                                        : line_end);
  output.held = start + line_end;
  const std::int32_t error = platform::WriteStandardOutput(output.buffer, kOutputBufferSize);
  const std::size_t kept = error == 0 ? kOutputBufferSize : kept_after_failure;
  // Against a memmove of the bytes kept: saves 4.0 % generated, 1.4 % typed at 10^6 (d2ed1b3).
  output.held -= kept;
  std::memcpy(output.buffer, output.buffer + kept, detail::kLongestLine);
  if (error == 0) return true;
  RecordOsError(error);
  return false;
}

[[gnu::noinline]] void detail::OpenAndAppend(std::string_view text, const std::int32_t* value,
                                             bool line_end) noexcept {
  if (output.open || Open()) Append(text, value, line_end);
}

// On a console, where the stream is still to be opened and for long lines, one line goes in
// through Append; where there are more values than the span of the first to the last, they repeat.
// Against making every line: saves 18.5 % generated, costs 0.6 % typed at 10^6 (d2ed1b3).
std::size_t AppendLabelledLines(std::string_view text, const std::int32_t* values,
                                std::size_t count) noexcept {
  const std::size_t text_end = text.size();
  if (!output.open || output.console || text_end + kDecimalLineRoom > kLineMove) {
    detail::OpenAndAppend(text, values, true);
    return 1;
  }
  unsigned char made[kLineMove];
  std::memcpy(made, text.data(), text.size());
  const std::int64_t span = std::int64_t{values[count - 1]} - values[0];
  const auto width = static_cast<std::uint64_t>(span < 0 ? -span : span);
  if (width < count) return MakeLines<true, false>(made, text_end, values, count);
  // Against every line made whole: saves 4.0 % typed, costs 0.1 % generated at 10^6 (d2ed1b3).
  // Values of more than four digits and less apart, as sorted typed ones, share their leads.
  const bool leads = width >= 10000 && width < 10000 * count;
  return leads ? MakeLines<false, true>(made, text_end, values, count)
               : MakeLines<false, false>(made, text_end, values, count);
}

void PushToConsole() noexcept {
  if (output.console) SendHeldStoringFailure();
}

void SendHeldStoringFailure() noexcept {
  if (!output.open || output.held == 0) return;
  const std::int32_t error = platform::WriteStandardOutput(output.buffer, output.held);
  output.held = 0;
  if (error != 0) RecordOsError(error);
}

void CloseOutputIgnoringFailure() noexcept {
  if (output.open && output.held > 0) platform::WriteStandardOutput(output.buffer, output.held);
  output = {};
}

}  // namespace console
