#pragma once
/// The input stream: standard input through a buffer of 128 bytes, refilled
/// with one read request at a time, opened at the first take. End of input
/// holds once a request has delivered nothing, or at a 0x1A byte, and then
/// for the rest of the run. Nothing here allocates or throws: a failure is
/// stored as the recorded code (recorded_code.h).

#include <cstdint>

namespace console {

/// Reads one number and consumes the rest of its line: crosses blanks
/// (bytes 0..32), line ends included, collects a token of at most 32 bytes,
/// converts it, then skips as SkipLine does. End of input before a token
/// gives 0; a token that is no valid integer stores code 106 and gives 0.
std::int32_t ReadNumber() noexcept;

/// Consumes input up to and including the next LF, or to end of input. A CR
/// ends the line only where an LF or the end of input follows it.
void SkipLine() noexcept;

/// Leaves the stream not open, as at start.
void CloseInput() noexcept;

}  // namespace console
