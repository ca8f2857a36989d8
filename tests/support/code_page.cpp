/*
 * Converts text with a single iconv call, throwing when the encoding pair is unknown or the text
 * cannot be converted, and keeps the CP866 results for reuse.
 */
#include "tests/support/code_page.h"

#include <iconv.h>

#include <map>
#include <stdexcept>

namespace support {

std::string Recode(std::string_view bytes, const char* from, const char* to) {
  iconv_t codec = iconv_open(to, from);
  if (codec == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv has no ") + from + " -> " + to);
  }
  std::string in(bytes);
  // Room for four output bytes per input byte, plus four so that empty input still has a buffer: 3
  // bytes get 16.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(codec, &in_at, &in_left, &out_at, &out_left);
  iconv_close(codec);
  if (done == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("iconv cannot convert \"" + in + "\" from " + from +
                             " to " + to);
  }
  out.resize(out.size() - out_left);
  return out;
}

std::string Cp866(std::string_view utf8) {
  // With std::less<>, find takes the string_view without building a string.
  static std::map<std::string, std::string, std::less<>> known;
  auto found = known.find(utf8);
  if (found == known.end()) {
    found = known.emplace(std::string(utf8), Recode(utf8, "UTF-8", "CP866")).first;
  }
  return found->second;
}

}  // namespace support
