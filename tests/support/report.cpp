/*
 * Builds the text of a failure report and takes one apart again, so that tests can compare reports
 * whose address varies. ReportText and ParseReport share the constants below, which keeps the two
 * in step. WithAnyAddress joins them: it parses the text and rebuilds it with the placeholder
 * address.
 */
#include "tests/support/report.h"

#include <algorithm>

#include "tests/support/bytes.h"

namespace support {
namespace {

constexpr std::string_view kHead = "Exception ";
constexpr std::string_view kModule = " in module ";
constexpr std::string_view kAt = " at ";
constexpr std::string_view kLineEnd = "\r\n";

// Lower-case digits are refused, and so is the placeholder kAnyAddress: a text built with the
// default address does not parse as a report.
bool IsAddress(std::string_view digits) {
  return digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

std::string IoErrorMessage(std::int32_t code) {
  return "I/O error " + std::to_string(code) + ".";
}

std::string ReportText(std::string_view class_name, std::string_view module,
                       std::string_view message, std::string_view address) {
  std::string text(kHead);
  text.append(class_name).append(kModule).append(module).append(kAt);
  text.append(address).append(".").append(kLineEnd);
  text.append(message).append(kLineEnd).append(kLineEnd);
  return text;
}

// The first line ends in " at XXXXXXXX.", the class name holds no blank, and
// the module name is all between them; the message is the second line.
std::optional<Report> ParseReport(std::string_view err) {
  const std::size_t first_end = err.find(kLineEnd);
  // When no line end was found, first_end is npos and the sum wraps to 1; the search is then
  // harmless, and the test below rejects the text.
  const std::size_t second_end = err.find(kLineEnd, first_end + kLineEnd.size());
  if (first_end == std::string_view::npos || second_end == std::string_view::npos ||
      err.substr(second_end) != "\r\n\r\n") {
    return std::nullopt;
  }
  const std::string_view first = err.substr(0, first_end);
  const std::size_t tail = kAt.size() + 8 + 1;  // " at " digits "."
  // The module is found by position: in "Exception E in module m at 0000ABCD." class_end is 11,
  // the line has 36 characters and the tail 13, which leaves 36 - 13 - 11 - 11 = 1 for "m". A
  // module name may therefore contain " at " itself.
  const std::size_t class_end = first.find(kModule);
  if (!first.starts_with(kHead) || class_end == std::string_view::npos ||
      first.size() < class_end + kModule.size() + tail || !first.ends_with(".") ||
      first.substr(first.size() - tail, kAt.size()) != kAt) {
    return std::nullopt;
  }
  Report report{
      .class_name = std::string(first.substr(kHead.size(), class_end - kHead.size())),
      .module = std::string(first.substr(class_end + kModule.size(),
                                         first.size() - tail - class_end - kModule.size())),
      .address = std::string(first.substr(first.size() - 9, 8)),
      .message = std::string(err.substr(first_end + kLineEnd.size(),
                                        second_end - first_end - kLineEnd.size())),
  };
  // The test for a blank also catches "Exception in module m at 0000ABCD.", where class_end is 9:
  // the length 9 - 10 wraps, and the class name takes in the rest of the line.
  if (report.class_name.empty() || report.class_name.find(' ') != std::string::npos ||
      !IsAddress(report.address)) {
    return std::nullopt;
  }
  return report;
}

std::string WithAnyAddress(std::string_view err) {
  const std::optional<Report> report = ParseReport(err);
  if (!report) return "(no report) " + Escaped(err);
  return ReportText(report->class_name, report->module, report->message);
}

}  // namespace support
