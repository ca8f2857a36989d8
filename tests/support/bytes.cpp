/*
 * Makes program output readable for test messages. Both renderings pass each byte through one
 * escaper: one takes the bytes raw, the other first recodes them from CP866 to UTF-8. The
 * comparison uses the second to show both sides around their first difference.
 */
#include "tests/support/bytes.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/code_page.h"

namespace support {
namespace {

// How much of each side a mismatch shows, before and after the first
// difference.
constexpr std::size_t kContext = 240;

// Bytes from 128 up stay as they are where `text` is UTF-8.
void AppendEscaped(std::string& shown, unsigned char byte, bool utf8) {
  switch (byte) {
    case '\r': shown += "\\r"; return;
    case '\n': shown += "\\n"; return;
    case '\t': shown += "\\t"; return;
    // Doubled, so that a literal backslash can't pass for the start of an escape.
    case '\\': shown += "\\\\"; return;
    default: break;
  }
  if ((byte >= 32 && byte < 127) || (utf8 && byte >= 128)) {
    shown += static_cast<char>(byte);
    return;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  shown += hex;
}

}  // namespace

std::string Escaped(std::string_view bytes) {
  std::string shown;
  for (const unsigned char byte : bytes) AppendEscaped(shown, byte, false);
  return shown;
}

std::string Shown(std::string_view cp866) {
  std::string shown;
  for (const unsigned char byte : Recode(cp866, "CP866", "UTF-8")) {
    AppendEscaped(shown, byte, true);
    // A real line break follows the visible escape, which keeps the line layout.
    if (byte == '\n') shown += '\n';
  }
  return shown;
}

std::string WhereTheyPart(std::string_view actual, std::string_view expected) {
  if (actual == expected) return "";
  // Where one side is a prefix of the other, this stops at the shorter one's end.
  const auto mismatch = std::mismatch(actual.begin(), actual.end(),
                                      expected.begin(), expected.end());
  const std::size_t at = static_cast<std::size_t>(mismatch.first - actual.begin());
  const std::size_t from = at > kContext ? at - kContext : 0;
  const auto window = [&](std::string_view bytes) {
    // With at = 300, from is 60 and the window holds 480 bytes, 60 to 539. CP866 has one byte per
    // character, so no cut splits one.
    return (from > 0 ? "..." : "") +
           Shown(bytes.substr(std::min(from, bytes.size()), at - from + kContext)) +
           (at + kContext < bytes.size() ? "..." : "");
  };
  return "at byte " + std::to_string(at) + " (sizes " +
         std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
         ")\n--- actual, from byte " + std::to_string(from) + ":\n" +
         window(actual) + "\n--- expected, from byte " + std::to_string(from) +
         ":\n" + window(expected);
}

}  // namespace support
