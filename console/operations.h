#pragma once
/// The five console operations, WriteLabelledEach for a whole listing and
/// WriteHeldOutput for a completed run's last bytes: the only way the program
/// talks to the user. Each ends with the check: a failure recorded during the
/// operation ends the run with an EInOutError raised just after the
/// operation's call in its caller. No operation returns an error.

#include <cstdint>
#include <string_view>

namespace console {

/// Writes the text and leaves the cursor after it.
void WritePrompt(std::string_view text);
/// Writes the text, the decimal form of the value and a line end.
void WriteLabelled(std::string_view text, std::int32_t value);
/// WriteLabelled with the text and each of the `count` values in turn, as one call: the
/// same bytes, requests and failures, a failure placed after this call.
/// Against a WriteLabelled a line: saves 26.0 % typed, 57.4 % generated at 10^6 (d2ed1b3).
void WriteLabelledEach(std::string_view text, const std::int32_t* values,
                       std::int32_t count);
/// Writes the text and a line end.
void WriteCaption(std::string_view text);
/// Reads one number and consumes the rest of its line; 0 at end of input.
std::int32_t ReadInteger();
/// Consumes one line, or returns at once at end of input.
void WaitForEnter();
/// Sends what the output stream still holds, whatever its kind: the last
/// bytes of a completed run, whose loss is a failure like any other.
void WriteHeldOutput();

}  // namespace console
