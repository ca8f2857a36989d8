// libFuzzer target: the whole dialogue, from the dimension prompt to the final
// wait, with the fuzz data as standard input. Each input runs twice, once as
// a file feeds it (128-byte reads, output held in blocks) and once as a
// console does (short reads of varying size, every operation's output pushed
// at once); the two runs must write the same bytes and end the same way.
// Crashes, hangs and sanitizer reports are libFuzzer's to find.
//
// The work is bounded by the dimension, the first number the program reads:
// inputs whose dimension would have the program obtain storage for more than
// kMaxDimension elements are refused, so every iteration stays short. Larger
// dimensions that fail before any storage is asked for (negative ones, and
// those past kLargestRequested) still run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/operations.h"
#include "console/input.h"
#include "console/output.h"
#include "console/recorded_code.h"
#include "driver/report.h"
#include "driver/run.h"
#include "failures/failures.h"
#include "tests/support/fake_os.h"
#include "tests/support/report.h"

namespace {

constexpr std::int32_t kMaxDimension = 4096;
// Past this the program refuses the dimension by its size limits alone.
constexpr std::int32_t kLargestRequested = 536'870'908;

struct Outcome {
  bool completed;
  std::string out;
  std::string err;
};

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "arrays_fuzz: %s\n", what);
  std::abort();
}

// Thrown by the fuzz target's top level, once the report is written, to
// bring the run back here instead of ending the process.
struct Reported {};

[[noreturn]] void ReportAndReturn(const failures::Exception& failure,
                                  const void* address) {
  driver::ReportFailure(failure, address);
  throw Reported{};
}

[[noreturn]] void Discard(const failures::Exception&, const void*) {
  throw Reported{};
}

// A fresh OS whose standard input is the fuzz data, served as a file does
// (read requests take all they ask for) or, with a `read_limit`, in short
// reads of varying size as a pipe or a terminal does; a console is a
// character device. Every run sees the same clock.
void Begin(const std::uint8_t* data, std::size_t size, bool console,
           std::size_t read_limit) {
  fake::os = fake::Os{};
  fake::os.reads = {{std::string(reinterpret_cast<const char*>(data), size)}};
  fake::os.read_limit = read_limit;
  fake::os.output_kind =
      console ? platform::OutputKind::kCharacterDevice : platform::OutputKind::kOther;
  fake::os.clock = 0x2545F491u;
  fake::os.clock_step = 7919;
}

// The shutdown of EndRun, without the end of the process.
void EndStreams() {
  console::CloseOutputIgnoringFailure();
  console::CloseInput();
  if (console::TakeRecordedCode().number != 0) {
    Fault("a code was left recorded");
  }
}

std::int32_t FirstNumber(const std::uint8_t* data, std::size_t size) {
  Begin(data, size, false, 0);
  failures::InstallTopLevel(&Discard);
  std::int32_t value = 0;
  try {
    value = console::ReadInteger();
  } catch (const Reported&) {
  }
  console::CloseOutputIgnoringFailure();
  console::CloseInput();
  console::TakeRecordedCode();
  return value;
}

Outcome RunDialogue(const std::uint8_t* data, std::size_t size, bool console,
                    std::size_t read_limit) {
  Begin(data, size, console, read_limit);
  failures::InstallTopLevel(&ReportAndReturn);
  bool completed = true;
  try {
    driver::Run();
  } catch (const Reported&) {
    completed = false;
  }
  EndStreams();
  return {completed, std::move(fake::os.out), std::move(fake::os.err)};
}

// One report of a failure the program knows, with its message.
bool IsProperReport(const std::string& err) {
  const std::optional<support::Report> report = support::ParseReport(err);
  if (!report || report->module != "arrays") return false;
  if (report->class_name == "EInOutError") {
    return report->message.starts_with("I/O error ") ||
           report->message == support::kInvalidNumber;
  }
  return (report->class_name == "ERangeError" &&
          report->message == support::kRangeCheck) ||
         (report->class_name == "EOutOfMemory" &&
          report->message == support::kOutOfMemory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::int32_t dimension = FirstNumber(data, size);
  if (dimension > kMaxDimension && dimension <= kLargestRequested) return -1;

  const Outcome file = RunDialogue(data, size, false, 0);
  const Outcome console = RunDialogue(data, size, true, 7);

  if (file.completed != console.completed) Fault("the runs ended differently");
  if (file.out != console.out) Fault("the runs wrote different output");
  if (file.err != console.err) Fault("the runs wrote different reports");
  if (file.completed) {
    if (!file.err.empty()) Fault("a completed run wrote to stderr");
  } else if (!IsProperReport(file.err)) {
    Fault("a failed run wrote no proper report");
  }
  return 0;
}
