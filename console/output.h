#pragma once
/// The output stream: standard output behind a buffer of 128 bytes, opened
/// at the first append. A buffer that becomes full is sent at once with one
/// write request; on a console each operation also pushes what it holds.
/// Nothing here allocates or throws: a failure is stored as the recorded
/// code (recorded_code.h), which the operation checks at its end.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

inline constexpr std::size_t kOutputBufferSize = 128;

/// Appends what one write operation writes: `text`, then the decimal form
/// of `*value` where `value` is given, then a line end where `line_end` is set,
/// opening the stream first if need be; then pushes. Each is a piece of its
/// own: when the buffer becomes full it is sent, a failed request loses the
/// bytes of its buffer and the rest of the piece that filled it, and the
/// later pieces still go in. `text` is at most as long as the longest
/// message (messages.h), so that one line fills at most one block.
void Append(std::string_view text, const std::int32_t* value,
            bool line_end) noexcept;

/// Append with `text`, each of `values` and a line end in turn, as far as
/// the first line whose block fails to leave, or to the last; returns how
/// many lines went in (on a console, one). A caller that checks after each
/// return checks wherever a failure can arise.
std::size_t AppendLabelledLines(std::string_view text, const std::int32_t* values,
                                std::size_t count) noexcept;

/// On a console, sends what the buffer holds; elsewhere does nothing.
/// Append ends with it.
void Push() noexcept;

/// Sends what the buffer holds, whatever kind of stream it is, and stores
/// the code of a failed request: before a failure report, and as the last
/// write of a completed run.
void SendHeldOutput() noexcept;

/// The shutdown of the stream: sends what it holds without storing a
/// failure, and leaves it not open, as at start.
void CloseOutput() noexcept;

}  // namespace console
