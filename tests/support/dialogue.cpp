/*
 * Joins lines into one input text with the line end after each, the last included; no lines give
 * an empty string.
 */
#include "tests/support/dialogue.h"

namespace support {

std::string Lines(std::span<const std::string_view> lines, std::string_view line_end) {
  std::string input;
  for (const std::string_view line : lines) input.append(line).append(line_end);
  return input;
}

std::string Lines(std::initializer_list<std::string_view> lines) {
  return Lines(std::span(lines.begin(), lines.size()));
}

}  // namespace support
