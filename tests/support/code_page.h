#pragma once
/// Text between UTF-8 and the code pages of the program's messages (1251, the
/// form they are held in; 866, the form they are written in), converted by
/// glibc's iconv: an encoder independent of the program's own.

#include <string>
#include <string_view>

namespace support {

/// `bytes` converted from the iconv encoding `from` to `to`. Throws
/// std::runtime_error when the text has no form in `to`.
std::string Recode(std::string_view bytes, const char* from, const char* to);

/// UTF-8 to code page 866, as the program writes its texts. The conversions
/// are remembered: the expected output of a long run repeats a few texts.
std::string Cp866(std::string_view utf8);

}  // namespace support
