#include "console/output.h"

#include <algorithm>
#include <cstring>

#include "console/number.h"
#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct OutputStream {
  bool open;
  bool console;  // a character device: every operation pushes
  std::size_t held;
  unsigned char buffer[kOutputBufferSize];
};

OutputStream output;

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

// One write request for the bytes held. The buffer is emptied whether or not
// the request succeeds, so bytes that failed to leave are never sent later.
bool SendHeld() noexcept {
  const std::int32_t error = platform::WriteStandardOutput(output.buffer, output.held);
  output.held = 0;
  if (error == 0) return true;
  RecordOsError(error);
  return false;
}

// One piece into the buffer, which leaves each time it becomes full; a
// failed request loses the rest of the piece.
void AppendPiece(std::string_view piece) noexcept {
  const char* next = piece.data();
  std::size_t left = piece.size();
  while (left >= kOutputBufferSize - output.held) {
    const std::size_t room = kOutputBufferSize - output.held;
    std::memcpy(output.buffer + output.held, next, room);
    output.held = kOutputBufferSize;
    if (!SendHeld()) return;
    next += room;
    left -= room;
  }
  std::memcpy(output.buffer + output.held, next, left);
  output.held += left;
}

}  // namespace

void Append(std::string_view text, const std::int32_t* value,
            bool line_end) noexcept {
  if (!output.open && !Open()) return;
  // Where the longest form of the whole fits without filling the buffer,
  // it is made where it goes.
  if (text.size() + kMaxDecimalSize + kLineEnd.size() <
      kOutputBufferSize - output.held) {
    char* const start = reinterpret_cast<char*>(output.buffer + output.held);
    std::memcpy(start, text.data(), text.size());
    char* at = start + text.size();
    if (value != nullptr) at += FormatDecimal(*value, at);
    if (line_end) at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
    output.held += static_cast<std::size_t>(at - start);
    return;
  }
  char digits[kMaxDecimalSize];
  AppendPiece(text);
  if (value != nullptr) AppendPiece({digits, FormatDecimal(*value, digits)});
  if (line_end) AppendPiece(kLineEnd);
}

void Push() noexcept {
  if (output.open && output.console && output.held > 0) SendHeld();
}

void SendHeldOutput() noexcept {
  if (output.open && output.held > 0) SendHeld();
}

void CloseOutput() noexcept {
  if (output.open && output.held > 0) {
    platform::WriteStandardOutput(output.buffer, output.held);
  }
  output = OutputStream{};
}

}  // namespace console
