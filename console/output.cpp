#include "console/output.h"

#include <cstring>

#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {
namespace {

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

}  // namespace

void AppendPiece(std::string_view piece) noexcept {
  if (!output.open && !Open()) return;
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
