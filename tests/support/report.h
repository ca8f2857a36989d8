#pragma once
/// The report of a failure as the program writes it on standard error:
///
///   Exception <class> in module <module> at <address>.\r\n<message>\r\n\r\n
///
/// with the address as 8 upper-case hexadecimal digits and the message ending
/// in its full stop.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support {

inline constexpr std::string_view kInvalidNumber = "Invalid numeric input.";
inline constexpr std::string_view kRangeCheck = "Range check error.";
inline constexpr std::string_view kOutOfMemory = "Out of memory.";
/// The message of an error number without a text of its own: "I/O error N.".
std::string IoErrorMessage(std::int32_t code);

/// Stands for the address where any address will do.
inline constexpr std::string_view kAnyAddress = "XXXXXXXX";

struct Report {
  std::string class_name;
  std::string module;
  std::string address;  // the 8 digits
  std::string message;
};

/// The text of a report.
std::string ReportText(std::string_view class_name, std::string_view module,
                       std::string_view message,
                       std::string_view address = kAnyAddress);

/// `err` read as a report, or nothing unless it is exactly one report of the
/// form above.
std::optional<Report> ParseReport(std::string_view err);

/// `err` with its address as kAnyAddress when it is one report; otherwise
/// "(no report) " and `err` escaped, which no ReportText equals.
std::string WithAnyAddress(std::string_view err);

}  // namespace support
