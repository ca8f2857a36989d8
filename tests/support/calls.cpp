/*
 * Runs a shell script on a built program and turns its tab-separated lines into Call records,
 * which can then be searched by return point or by caller. ReadCalls reports a script that fails
 * or lists no calls through why_not, so check Read() before using the list. Addresses are kept
 * relative to the image's start.
 */
#include "tests/support/calls.h"

#include <chrono>
#include <sstream>

#include "tests/support/child.h"

namespace support {
namespace {

constexpr std::string_view kNotApplicable = "calls: does not apply: ";

}  // namespace

const Call* ProgramCalls::ReturningTo(std::uint64_t address) const {
  for (const Call& call : calls) {
    if (call.return_point == address) return &call;
  }
  return nullptr;
}

ProgramCalls ReadCalls(const std::string& program, const std::string& objdump) {
  const RunResult run = Run({
      .command = {"sh", ARRAYS_CALLS_SCRIPT, program, objdump},
      .timeout = std::chrono::milliseconds(
          static_cast<long long>(60000 * TimeFactor())),
  });
  ProgramCalls read;
  // Status 77 without this prefix on stderr counts as a failed read, with applies left true.
  if (run.exit_code == 77 && run.err.starts_with(kNotApplicable)) {
    read.applies = false;
    read.why_not = run.err.substr(kNotApplicable.size());
    read.why_not = read.why_not.substr(0, read.why_not.find('\n'));
    return read;
  }
  if (run.exit_code != 0) {
    read.why_not = "tests/support/calls.sh cannot read " + program + ": " + run.Describe();
    return read;
  }
  std::istringstream lines(run.out);
  std::string line;
  std::uint64_t image_start = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind, address, caller, callee;
    std::getline(fields, kind, '\t');
    std::getline(fields, address, '\t');
    std::getline(fields, caller, '\t');
    std::getline(fields, callee);
    const std::uint64_t at = std::stoull(address, nullptr, 16);
    if (kind == "image") {
      // The image line has to precede the calls, since each address is reduced by the start known
      // so far: 401005 under an image at 400000 gives 1005, all hexadecimal.
      image_start = at;
    } else {
      read.calls.push_back({.return_point = at - image_start,
                            .caller = caller,
                            .callee = callee,
                            .jump = kind == "jump"});
    }
  }
  if (read.calls.empty()) read.why_not = "no calls found in " + program + ": is it stripped?";
  return read;
}

std::set<std::string> ReturnPointReaders(const ProgramCalls& as_written) {
  std::set<std::string> readers;
  for (const Call& call : as_written.calls) {
    // The open parenthesis keeps out longer names with the same beginning.
    if (call.callee.starts_with("failures::ReadsReturnPoint(")) readers.insert(call.caller);
  }
  return readers;
}

}  // namespace support
