#pragma once
/// The five console operations: the only way the program talks to the user.
/// Each ends with the check: if a failure was recorded during the operation,
/// the run ends with an EInOutError raised at the point just after the
/// operation's call in its caller. No operation returns an error.

#include <cstdint>
#include <string_view>

namespace console {

/// Writes the text and leaves the cursor after it.
void WritePrompt(std::string_view text);
/// Writes the text, the decimal form of the value and a line end.
void WriteLabelled(std::string_view text, std::int32_t value);
/// Writes the text and a line end.
void WriteCaption(std::string_view text);
/// Reads one number and consumes the rest of its line; 0 at end of input.
std::int32_t ReadInteger();
/// Consumes one line, or returns at once at end of input.
void WaitForEnter();

}  // namespace console
