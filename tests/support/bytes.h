#pragma once
/// Bytes as failure messages show them, and where two byte strings part.

#include <string>
#include <string_view>

namespace support {

/// Printable ASCII as it is; CR, LF, TAB and the backslash as \r \n \t \\;
/// every other byte as \xNN.
std::string Escaped(std::string_view bytes);

/// The program's output as its user reads it: decoded from code page 866 to
/// UTF-8, with control bytes escaped as by Escaped and a line break after
/// each \n.
std::string Shown(std::string_view cp866);

/// Empty when `actual` equals `expected`; otherwise the first byte where they
/// differ, both sizes, and both sides around that byte, as Shown.
std::string WhereTheyPart(std::string_view actual, std::string_view expected);

}  // namespace support
