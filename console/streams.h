#pragma once
/// The two standard streams beneath the console operations, and the error code
/// they record. Output is held in a 128-byte buffer that is sent the moment it
/// fills; input is taken through a 128-byte buffer refilled one read request at
/// a time. Nothing here allocates or throws: a failure is recorded as a code,
/// which the operations check once at their end.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failures/failures.h"

namespace console {

inline constexpr std::size_t kStreamBufferSize = 128;

/// Codes of their own, beside the OS's error numbers.
inline constexpr std::int32_t kInputUnavailable = 104;
inline constexpr std::int32_t kOutputUnavailable = 105;
inline constexpr std::int32_t kInvalidNumber = 106;
/// A write request that moved nothing: "Disk full" in the message table.
inline constexpr std::int32_t kDiskFull = 101;

/// Returns the recorded code, with whether the I/O message table speaks of
/// it, and sets it back to 0.
failures::IoCode TakeRecordedCode() noexcept;

/// What the three writing operations append to the output stream, opening it
/// first if need be: the text; the text and a line end; the text, the
/// decimal form of `value` and a line end. Every time the buffer becomes full
/// it is sent with one write request. Each part is a piece of its own: a
/// failed request loses its block and the rest of the piece that filled it,
/// and the later pieces still go in. Texts are shorter than a block.
void AppendText(std::string_view text) noexcept;
void AppendLine(std::string_view text) noexcept;
void AppendLabelledLine(std::string_view text, std::int32_t value) noexcept;
/// AppendLabelledLine for each of `values` in turn, as far as the first line
/// that makes a block leave, or to the last: returns how many lines went in,
/// at least one where `count` is not 0. On a console it takes one line at a
/// time. Between two lines that went in here nothing was sent, so a caller
/// that checks after each return checks wherever a failure can arise.
std::size_t AppendLabelledLines(std::string_view text,
                                const std::int32_t* values,
                                std::size_t count) noexcept;

/// On a console, sends whatever the buffer holds; elsewhere does nothing.
void Push() noexcept;
/// Sends whatever the buffer holds, whatever kind of stream it is.
void SendHeldOutput() noexcept;

/// A failure to raise: its code, and the failure address of the operation
/// it belongs to.
struct IoFailure {
  failures::IoCode code;
  const void* address = nullptr;
  explicit operator bool() const noexcept { return code.number != 0; }
};

namespace detail {
/// Set while the end of an operation needs a look: a code has been recorded,
/// or the writer takes the output. Kept by streams.cpp.
extern bool check_pending;
}  // namespace detail

/// Whether EndOperation has anything to do: mostly not, and the operations
/// ask here first, inline.
inline bool CheckPending() noexcept { return detail::check_pending; }

/// Ends a console operation whose failures are placed at `address`: gives
/// the failure that ends the run here, if any, and takes its code. That is
/// the operation's own failure, or one of output that an earlier operation
/// handed to the writer and that failed to leave.
IoFailure EndOperation(const void* address) noexcept;

/// Before the run ends: waits until all output handed to the writer has
/// left, and gives the failure of the block that did not, if any.
IoFailure AwaitOutput() noexcept;

/// Reads one number: crosses blanks (bytes 0..32), collects a token of at
/// most 32 bytes and converts it. End of input before a token gives 0; a token
/// that is no valid integer records code 106 and gives 0.
std::int32_t ReadNumber() noexcept;
/// Consumes input up to and including the next LF, or to end of input. A CR
/// ends nothing by itself.
void SkipLine() noexcept;

/// The shutdown of both streams: sends the held output without recording a
/// failure, and leaves both streams not open, as at start.
void CloseStreams() noexcept;

}  // namespace console
