// Runs the built program under the fault shim (fault_shim.cpp) with one
// reference dialogue: once undisturbed, to learn its read and write requests,
// then once for every request with exactly that one failing, and with
// interrupted, short and broken requests that must change nothing.
//
// Usage: arrays_faults PROGRAM SHIM AS_WRITTEN [gtest flags]
// AS_WRITTEN is the program as written (target arrays_as_written).

#include <signal.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/calls.h"
#include "tests/support/child.h"
#include "tests/support/dialogue.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/report.h"

namespace {

std::string program_path;
std::string shim_path;
// The program as written (target arrays_as_written), which names the
// functions that read their return point.
std::string as_written_path;

constexpr std::size_t kBlock = 128;  // the program's stream buffer size

// Dimension 20, typed values (signs, hexadecimal, text after the number,
// blank lines, a lone CR, a line longer than one read request), a deletion,
// and a last line without a line end for the final wait. The input spans five
// read requests: the second and fourth are made in line skips, the third
// between a token and its line end, the fifth (which finds the end) in the
// final wait. The output spans seventeen write requests.
const char kReferenceInput[] =
    "20 is the dimension; the rest of this line is never looked at\n"
    "1\n"
    "17\n"
    "-4\n"
    "$1F\n"
    "\n"
    "   \t  0x7fffffff\n"
    "-2147483648\n"
    "0\n"
    "+12 and a comment that makes this line longer than one read request, "
    "so that skipping it takes more than one request to reach its end\n"
    "12\n"
    "-$10\n"
    "999\n"
    "3\r\n"
    "3\r\n"
    "\n\n\n"
    "-1 ends this line with a lone CR\r and this is still the same line\n"
    "0X1f\n"
    "42\n"
    "7\n"
    "100000\n"
    "-100000\n"
    "5\n"
    "8 is the last element\n"
    "5 is the position to delete, counted in the descending order\n"
    "and this line, without a line end, is the final Enter";

struct Request {
  char kind;    // 'R' for a read on fd 0, 'W' for a write on fd 1,
                // 'E' for a write on fd 2
  long asked;   // bytes asked for
  long result;  // bytes moved, or -1
  int error;    // errno of a failed try
  char thread;  // 'm' for the program's main thread, 'o' for another

  bool operator==(const Request&) const = default;
};

void PrintTo(const Request& r, std::ostream* out) {
  *out << r.kind << " " << r.asked << " " << r.result << " " << r.error << " "
       << r.thread;
}

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
  std::vector<Request> requests;  // refused EINTR tries left out

  // Nothing reaches stdout once the report has begun on stderr.
  bool ReportComesLast() const {
    bool reported = false;
    for (const Request& r : requests) {
      if (r.kind == 'E') reported = true;
      if (r.kind == 'W' && reported) return false;
    }
    return true;
  }

  std::vector<Request> Of(char kind) const {
    std::vector<Request> found;
    for (const Request& r : requests) {
      if (r.kind == kind) found.push_back(r);
    }
    return found;
  }
};

// What the program's process gets beside this one's environment: the shim
// and its settings. AddressSanitizer, if the program has it, must accept a
// library loaded before its own runtime.
std::vector<std::string> ShimEnvironment(const std::vector<std::string>& settings) {
  std::string asan_options = "verify_asan_link_order=0";
  if (const char* inherited = std::getenv("ASAN_OPTIONS")) {
    asan_options = std::string(inherited) + ":" + asan_options;
  }
  std::vector<std::string> environment = {"ASAN_OPTIONS=" + asan_options,
                                          "LD_PRELOAD=" + shim_path};
  for (const std::string& setting : settings) environment.push_back("FAULT_" + setting);
  return environment;
}

// The requests in the shim's log, less the tries refused with EINTR.
std::vector<Request> ReadRequestLog(const std::string& log) {
  std::vector<Request> requests;
  if (!std::filesystem::exists(log)) return requests;
  std::istringstream lines(support::ReadWholeFile(log));
  Request r;
  while (lines >> r.kind >> r.asked >> r.result >> r.error >> r.thread) {
    if (r.result < 0 && r.error == EINTR) continue;
    requests.push_back(r);
  }
  return requests;
}

// The report of an I/O failure, whatever its address.
void ExpectReport(const std::string& err, std::string_view message) {
  const std::string module = std::filesystem::path(program_path).filename().string();
  EXPECT_EQ(support::WithAnyAddress(err),
            support::ReportText("EInOutError", module, message));
}

// How long one run may take, and how long the server may take to answer.
const std::chrono::seconds kRunTime{10};
const std::chrono::seconds kAnswerTime{30};

// The program started once, with the shim serving (FAULT_SERVE in
// fault_shim.cpp): every run of these tests is a copy of it, forked where
// the program's own code begins, with its own streams and settings. Starting
// the program costs more than most of these runs, several times more under a
// sanitizer, and the sweeps make hundreds of them.
class Server {
 public:
  Server()
      : child_({.command = {program_path},
                .unset = {"FAULT_"},
                .environment = ShimEnvironment({"SERVE=1"}),
                .timeout = kAnswerTime}) {
    if (child_.WaitForOutput(8) != "serving\n") {
      ADD_FAILURE() << "the shim does not serve: is the program linked "
                       "dynamically? It wrote \""
                    << support::Escaped(child_.PeekOutput()) << "\"";
      broken_ = true;
    }
    answered_ = child_.PeekOutput().size();
  }

  ~Server() { child_.Finish(); }

  // Runs the program once with the request's streams and settings (see
  // fault_shim.cpp); false when no answer came.
  bool Run(const std::string& request, int* status, int* signal) {
    if (broken_) return false;
    child_.RestartDeadline(kAnswerTime);
    child_.Send(request);
    for (std::size_t want = answered_ + 1;;) {
      const std::string& said = child_.WaitForOutput(want);
      const std::size_t end = said.find('\n', answered_);
      if (end != std::string::npos) {
        std::istringstream answer(said.substr(answered_, end - answered_));
        answered_ = end + 1;
        return static_cast<bool>(answer >> *status >> *signal);
      }
      if (said.size() < want) break;  // too late, or the server has ended
      want = said.size() + 1;
    }
    broken_ = true;
    ADD_FAILURE() << "the server gave no answer: "
                  << support::Escaped(child_.Finish().err);
    return false;
  }

 private:
  support::Child child_;
  std::size_t answered_ = 0;  // bytes of stdout already taken as answers
  bool broken_ = false;
};

class FaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new support::TempDir;
    server_ = new Server;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(program_path.empty() || shim_path.empty() || as_written_path.empty())
        << "usage: arrays_faults PROGRAM SHIM AS_WRITTEN";
  }

  // Runs the program on `input`, a regular file, with the shim and the given
  // FAULT_ settings. Standard output goes to a regular file, or to /dev/null
  // (a character device, so that every operation sends its own bytes at
  // once) when `to_device` is set; then only the request log tells what was
  // written.
  static Outcome Run(const std::vector<std::string>& settings,
                     const std::string& input, bool to_device = false) {
    const std::string& dir = dir_->path();
    const std::string log = dir + "/log";
    const std::string out = to_device ? "/dev/null" : dir + "/out";
    std::filesystem::remove(log);
    support::WriteWholeFile(dir + "/in", input);
    const long seconds =
        std::lround(support::TimeFactor() * static_cast<double>(kRunTime.count()));
    std::string request = dir + "/in\t" + out + "\t" + dir + "/err\t" +
                          std::to_string(seconds) + "\tLOG=" + log + "\t";
    for (const std::string& setting : settings) request += setting + "\t";
    Outcome outcome;
    int signal = 0;
    if (!server_->Run(request + "\n", &outcome.status, &signal)) return outcome;
    if (signal == SIGALRM) {
      ADD_FAILURE() << "the program did not end within " << seconds << " s";
    } else if (signal != 0) {
      ADD_FAILURE() << "the program was ended by signal " << signal;
    }
    if (!to_device) outcome.out = support::ReadWholeFile(out);
    outcome.err = support::ReadWholeFile(dir + "/err");
    outcome.requests = ReadRequestLog(log);
    // The program runs on one thread: every request is its main thread's.
    for (const Request& r : outcome.requests) {
      if (r.thread != 'm') {
        ADD_FAILURE() << "a request made by another thread than the main one";
        break;
      }
    }
    if (outcome.requests.empty()) {
      ADD_FAILURE() << "the shim saw no request: does the program call read "
                       "and write?";
    }
    return outcome;
  }

  // The same run as Run's, with the program started for it alone.
  static Outcome StartAndRun(const std::vector<std::string>& settings,
                             const std::string& input) {
    const std::string log = dir_->path() + "/log";
    std::filesystem::remove(log);
    std::vector<std::string> environment = ShimEnvironment(settings);
    environment.push_back("FAULT_LOG=" + log);
    const support::RunResult run = support::Run({
        .input = input,
        .stdin_kind = support::Stdin::kFile,
        .stdout_kind = support::Stdout::kFile,
        .command = {program_path},
        .unset = {"FAULT_"},
        .environment = environment,
        .timeout = kRunTime,
    });
    EXPECT_FALSE(run.timed_out || run.signal != 0) << run.Describe();
    return {.out = run.out, .err = run.err, .status = run.exit_code,
            .requests = ReadRequestLog(log)};
  }

  static Outcome Reference() {
    Outcome reference = Run({}, kReferenceInput);
    EXPECT_EQ(reference.status, 0);
    EXPECT_EQ(reference.err, "");
    return reference;
  }

  static support::TempDir* dir_;  // for the runs' streams and the shim's log
  static Server* server_;
};

support::TempDir* FaultTest::dir_ = nullptr;
Server* FaultTest::server_ = nullptr;

TEST_F(FaultTest, ReferenceRunFillsSeveralRequestsEachWay) {
  const Outcome reference = Reference();
  // A run served from the started program is a fresh start's equal, with a
  // failure too.
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{}, {"WRITE_FAIL=3"}, {"READ_FAIL=2"}}) {
    SCOPED_TRACE(settings.empty() ? "undisturbed" : settings[0]);
    const Outcome served = Run(settings, kReferenceInput);
    const Outcome started = StartAndRun(settings, kReferenceInput);
    EXPECT_EQ(served.status, started.status);
    EXPECT_EQ(served.err, started.err);
    EXPECT_BYTES(served.out, started.out);
    EXPECT_EQ(served.requests, started.requests);
  }
  const auto reads = reference.Of('R');
  const auto writes = reference.Of('W');
  EXPECT_EQ(reads.size(), 5u);
  EXPECT_EQ(reads.back().result, 0);
  ASSERT_GE(writes.size(), 10u);
  // To a file the output leaves in blocks of 128 bytes and the rest once at
  // the end, so the last request is the shutdown's.
  for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
    EXPECT_EQ(writes[i].asked, static_cast<long>(kBlock))
        << "request " << i + 1;
  }
  ASSERT_NE(reference.out.size() % kBlock, 0u)
      << "choose a dialogue whose output does not fill its last block";
  EXPECT_EQ(writes.back().asked,
            static_cast<long>(reference.out.size() % kBlock));
}

// A failed read request makes its take yield end of input and records the
// error, but the end does not last: the operation in progress finishes, and
// if the failure came while reading the number, the line skip after it makes
// a new request before the check ends the run. What the dialogue wrote before
// that operation is all of stdout: held bytes are sent before the report.
TEST_F(FaultTest, EveryReadRequestFailingInTurnEndsTheRunWithItsReport) {
  const Outcome reference = Reference();
  // Where stdout is a character device each operation sends its own bytes, so
  // the log tells how much the dialogue had written before each read request.
  const Outcome console = Run({}, kReferenceInput, /*to_device=*/true);
  ASSERT_EQ(console.status, 0);
  std::vector<std::size_t> written_before_read;
  std::size_t written = 0;
  for (const Request& r : console.requests) {
    if (r.kind == 'W') written += static_cast<std::size_t>(r.result);
    if (r.kind == 'R') written_before_read.push_back(written);
  }
  ASSERT_EQ(written, reference.out.size());
  ASSERT_EQ(written_before_read.size(), reference.Of('R').size());
  // Where each request of the reference input is made: 1 by the dimension
  // read's first take, 3 between the token "3" and its line end, both while
  // reading a number; 2 and 4 in line skips; 5 in the final wait.
  const bool kAsksAgain[] = {true, false, true, false, false};
  ASSERT_EQ(written_before_read.size(), std::size(kAsksAgain));

  for (std::size_t n = 1; n <= written_before_read.size(); ++n) {
    SCOPED_TRACE("read request " + std::to_string(n) + " fails with EIO");
    const Outcome run =
        Run({"READ_FAIL=" + std::to_string(n), "ERRNO=" + std::to_string(EIO)},
            kReferenceInput);
    EXPECT_EQ(run.status, 1);
    ExpectReport(run.err, "I/O error 5.");
    EXPECT_TRUE(run.ReportComesLast());
    EXPECT_BYTES(run.out, reference.out.substr(0, written_before_read[n - 1]));
    const auto reads = run.Of('R');
    ASSERT_EQ(reads.size(), n + kAsksAgain[n - 1]);
    EXPECT_EQ(reads[n - 1].result, -1);
    if (kAsksAgain[n - 1]) {
      EXPECT_GT(reads[n].result, 0);
    }
  }
}

// A failed read request delivers no byte, whatever the buffer still holds
// from the request before it. With one byte a request, the first brings the
// blank line's end and the second fails while the dimension is read: the
// number's take ends there, and the skip of the rest of its line makes new
// requests, for "5" and its line end, before the check ends the run.
TEST_F(FaultTest, AFailedReadRequestDeliversNoByte) {
  const Outcome run = Run({"SHORT_READ=1", "READ_FAIL=2"}, "\n5\n1\n7\n1\n\n");
  EXPECT_EQ(run.status, 1);
  ExpectReport(run.err, "I/O error 5.");
  std::vector<long> results;
  for (const Request& r : run.Of('R')) results.push_back(r.result);
  EXPECT_EQ(results, (std::vector<long>{1, -1, 1, 1}));
}

// The output of one console operation, cut into the appends that make it: the
// text, then for a labelled line the decimal form, then the line end.
std::vector<std::size_t> AppendEnds(const std::string& bytes, std::size_t begin,
                                    std::size_t end) {
  std::vector<std::size_t> ends{end};
  if (end - begin >= 2 && bytes.compare(end - 2, 2, "\r\n") == 0) {
    end -= 2;
    ends.insert(ends.begin(), end);
    std::size_t digits = end;
    while (digits > begin &&
           std::isdigit(static_cast<unsigned char>(bytes[digits - 1]))) {
      --digits;
    }
    if (digits < end) {
      if (digits > begin && bytes[digits - 1] == '-') --digits;
      if (digits > begin) ends.insert(ends.begin(), digits);
    }
  }
  return ends;
}

// A failed write request loses the 128 bytes it carried and the rest of the
// append that filled them; the later appends of the same operation still go
// into the buffer, and they are sent just before the report. The last
// request, which sends the held tail after the final wait, fails like any
// other: its bytes are lost and the run ends with the report.
TEST_F(FaultTest, EveryWriteRequestFailingInTurnEndsTheRunWithItsReport) {
  const Outcome reference = Reference();
  const std::size_t count = reference.Of('W').size();
  const Outcome console = Run({}, kReferenceInput, /*to_device=*/true);
  ASSERT_EQ(console.status, 0);
  std::vector<std::size_t> operation_ends;
  std::size_t written = 0;
  for (const Request& r : console.Of('W')) {
    written += static_cast<std::size_t>(r.result);
    operation_ends.push_back(written);
  }
  ASSERT_EQ(written, reference.out.size());

  for (std::size_t n = 1; n <= count; ++n) {
    SCOPED_TRACE("write request " + std::to_string(n) + " fails with ENOSPC");
    const Outcome run = Run(
        {"WRITE_FAIL=" + std::to_string(n), "ERRNO=" + std::to_string(ENOSPC)},
        kReferenceInput);
    const std::size_t sent = (n - 1) * kBlock;
    EXPECT_EQ(run.status, 1);
    ExpectReport(run.err, "I/O error 28.");
    EXPECT_TRUE(run.ReportComesLast());
    if (n == count) {
      EXPECT_BYTES(run.out, reference.out.substr(0, sent));
      continue;
    }

    const std::size_t last_byte = sent + kBlock - 1;
    std::size_t begin = 0;
    std::size_t operation = 0;
    while (operation_ends[operation] <= last_byte)
      begin = operation_ends[operation++];
    std::size_t failed_append_end = 0;
    for (std::size_t e :
         AppendEnds(reference.out, begin, operation_ends[operation])) {
      if (e > last_byte) {
        failed_append_end = e;
        break;
      }
    }
    EXPECT_BYTES(run.out,
                 reference.out.substr(0, sent) +
                     reference.out.substr(failed_append_end,
                                          operation_ends[operation] - failed_append_end));
  }
}

struct ErrorCase {
  const char* setting;
  int error;
  const char* message;
};

// The OS's error number reaches the report unchanged, and always as a number:
// the message table's texts are for the program's own codes, and errno
// values that happen to equal the table's numbers (ENOENT 2, ESRCH 3, EIO 5,
// ENETDOWN 100, ENETUNREACH 101, EISCONN 106) mean something else.
TEST_F(FaultTest, ErrorNumberOfTheFailedRequestNamesTheReport) {
  const ErrorCase cases[] = {
      {"READ_FAIL=1", ENOENT, "I/O error 2."},
      {"READ_FAIL=2", ESRCH, "I/O error 3."},
      {"WRITE_FAIL=2", EIO, "I/O error 5."},
      {"READ_FAIL=3", EIO, "I/O error 5."},
      {"READ_FAIL=1", ENETDOWN, "I/O error 100."},
      {"WRITE_FAIL=1", ENETUNREACH, "I/O error 101."},
      {"READ_FAIL=2", EISCONN, "I/O error 106."},
      {"WRITE_FAIL=3", EISCONN, "I/O error 106."},
      {"READ_FAIL=1", EBADF, "I/O error 9."},
      {"WRITE_FAIL=3", EFBIG, "I/O error 27."},
      {"WRITE_FAIL=1", EPIPE, "I/O error 32."},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " with error " +
                 std::to_string(c.error));
    const Outcome run =
        Run({c.setting, "ERRNO=" + std::to_string(c.error)}, kReferenceInput);
    EXPECT_EQ(run.status, 1);
    ExpectReport(run.err, c.message);
  }
}

// How many read requests, and how many write requests on stdout, a run made
// after its write request numbered `n` (from 1).
std::pair<std::size_t, std::size_t> RequestsAfterWrite(const Outcome& run,
                                                      std::size_t n) {
  std::size_t writes = 0;
  std::pair<std::size_t, std::size_t> after{0, 0};
  for (const Request& r : run.requests) {
    if (writes >= n && r.kind == 'R') ++after.first;
    if (writes >= n && r.kind == 'W') ++after.second;
    if (r.kind == 'W') ++writes;
  }
  return after;
}

// A write request that moves nothing, with no error, is a failed request
// and is never asked again: on a file that takes nothing from request n on,
// the run ends with the report "Disk full." (the program's own 101) at the
// address a failure of that request reports, and stdout holds what left
// before it; the report's last send of the held bytes moves nothing either.
// That holds for the last request too, the held tail after the final wait.
TEST_F(FaultTest, AWriteThatMovesNothingIsAFailedRequest) {
  const Outcome reference = Reference();
  const std::size_t count = reference.Of('W').size();
  for (std::size_t n = 1; n <= count; ++n) {
    SCOPED_TRACE("write request " + std::to_string(n) + " moves nothing");
    const Outcome run = Run({"ZERO_WRITE=" + std::to_string(n)}, kReferenceInput);
    EXPECT_BYTES(run.out, reference.out.substr(0, (n - 1) * kBlock));
    const auto [reads_after, writes_after] = RequestsAfterWrite(run, n);
    EXPECT_EQ(reads_after, 0u);
    EXPECT_EQ(run.status, 1);
    ExpectReport(run.err, "Disk full.");
    EXPECT_TRUE(run.ReportComesLast());
    EXPECT_LE(writes_after, 1u) << "the failed request was asked again";
    const Outcome failed = Run({"WRITE_FAIL=" + std::to_string(n)}, kReferenceInput);
    const auto report = support::ParseReport(run.err);
    const auto failed_report = support::ParseReport(failed.err);
    ASSERT_TRUE(report && failed_report);
    EXPECT_EQ(report->address, failed_report->address);
  }
}

// Interrupted and partial requests are the ordinary life of a descriptor: the
// program retries and goes on, and the dialogue comes out byte for byte.
TEST_F(FaultTest, InterruptedAndShortRequestsLeaveTheDialogueUnchanged) {
  const Outcome reference = Reference();
  const std::vector<std::vector<std::string>> cases = {
      {"EINTR=1"},
      {"SHORT_WRITE=3"},
      {"SHORT_WRITE=1"},
      {"SHORT_READ=5"},
      {"EINTR=1", "SHORT_WRITE=7", "SHORT_READ=3"},
  };
  for (const auto& settings : cases) {
    std::string trace;
    for (const std::string& s : settings) trace += s + " ";
    SCOPED_TRACE(trace);
    const Outcome run = Run(settings, kReferenceInput);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_BYTES(run.out, reference.out);
  }
}

// A broken pipe on standard input is end of input, not a failure: the run
// goes on exactly as if the input had ended where the broken request began.
TEST_F(FaultTest, BrokenPipeOnReadIsEndOfInput) {
  const Outcome reference = Reference();
  const auto reads = reference.Of('R');
  std::size_t delivered = 0;
  for (std::size_t n = 1; n <= reads.size(); ++n) {
    SCOPED_TRACE("read request " + std::to_string(n) + " fails with EPIPE");
    const Outcome cut = Run({}, std::string(kReferenceInput, delivered));
    const Outcome run = Run(
        {"READ_FAIL=" + std::to_string(n), "ERRNO=" + std::to_string(EPIPE)},
        kReferenceInput);
    EXPECT_EQ(run.status, cut.status);
    EXPECT_EQ(run.err, cut.err);
    EXPECT_BYTES(run.out, cut.out);
    delivered += static_cast<std::size_t>(reads[n - 1].result);
  }
}

// The failure address of a report.
std::uint32_t ReportedAddress(const std::string& err) {
  const std::optional<support::Report> report = support::ParseReport(err);
  return report ? static_cast<std::uint32_t>(std::stoul(report->address, nullptr, 16))
                : 0;
}

// Every call of a console operation reports one failure address, whatever
// path the run took to it, and two calls never share one: the addresses
// reported are exactly the return points of the program's calls of the
// console operations, as the program's disassembly has them, and each
// operation reports the failures of one kind of request, the kind it makes.
// Each dialogue below takes other paths through the stages (no element, one,
// two in either order, equal neighbours, generated ones; the final wait at
// end of input or on an Enter), and every read request and every write
// request of each fails in turn, with stdout on a file (128-byte blocks) and
// on a character device (a request per operation, and one-byte reads, so
// that every reading operation makes requests of its own).
TEST_F(FaultTest, EachOperationCallReportsOneAddress) {
  // The console operations are the functions in console:: that read their
  // return point, which the program as written tells.
  const support::ProgramCalls program = support::ReadCalls(program_path);
  const support::ProgramCalls as_written = support::ReadCalls(as_written_path);
  for (const support::ProgramCalls* read : {&program, &as_written}) {
    if (!read->applies) SKIP_NOT_APPLICABLE(read->why_not);
    ASSERT_TRUE(read->Read()) << read->why_not;
  }
  std::set<std::string> operations;
  for (const std::string& reader : support::ReturnPointReaders(as_written)) {
    if (reader.starts_with("console::")) operations.insert(reader);
  }
  ASSERT_FALSE(operations.empty())
      << "no console operation of " << as_written_path << " reads its return point";
  const auto calls_of_operations = [&](const support::ProgramCalls& read) {
    std::map<std::uint64_t, const support::Call*> found;  // by return point
    for (const support::Call& call : read.calls) {
      if (!call.jump && operations.contains(call.callee)) found.emplace(call.return_point, &call);
    }
    return found;
  };
  const auto operation_calls = calls_of_operations(program);
  EXPECT_EQ(operation_calls.size(), calls_of_operations(as_written).size())
      << "the program makes its console operations in other calls than the program as written";

  const std::string dialogues[] = {
      "0\n1\n1\n",       "1\n1\n7\n1\n",
      "2\n1\n1\n2\n1\n", "2\n1\n2\n1\n1\n",
      support::Lines(support::kWorked.ThroughDeletion()),
      "4\n1\n7\n7\n7\n7\n2\n",
      "3\n2\n2\n",
  };
  std::map<std::uint32_t, std::set<char>> reported;  // the kinds of request failed
  for (const std::string& dialogue : dialogues) {
    for (const char* final_line : {"", "\n"}) {
      const std::string input = dialogue + final_line;
      for (const bool to_device : {false, true}) {
        std::vector<std::string> mode;
        if (to_device) mode.push_back("SHORT_READ=1");
        const Outcome reference = Run(mode, input, to_device);
        ASSERT_EQ(reference.status, 0);
        for (const char kind : {'R', 'W'}) {
          const std::size_t count = reference.Of(kind).size();
          for (std::size_t n = 1; n <= count; ++n) {
            SCOPED_TRACE(::testing::Message()
                         << "dialogue " << support::Escaped(dialogue)
                         << (*final_line ? " with" : " without")
                         << " the final Enter, stdout on "
                         << (to_device ? "/dev/null" : "a file") << ", "
                         << (kind == 'R' ? "read" : "write") << " request "
                         << n << " fails");
            std::vector<std::string> settings = mode;
            settings.push_back(std::string(kind == 'R' ? "READ" : "WRITE") +
                               "_FAIL=" + std::to_string(n));
            const Outcome run = Run(settings, input, to_device);
            ASSERT_EQ(run.status, 1) << run.err;
            ExpectReport(run.err, "I/O error 5.");
            reported[ReportedAddress(run.err)].insert(kind);
          }
        }
      }
    }
  }

  std::map<std::string, std::set<char>> kinds_of_operation;
  for (const auto& [address, kinds] : reported) {
    const auto call = operation_calls.find(address);
    if (call == operation_calls.end()) {
      ADD_FAILURE() << "address " << std::hex << address
                    << " reported, the return point of no call of a console operation";
      continue;
    }
    kinds_of_operation[call->second->callee].insert(kinds.begin(), kinds.end());
  }
  for (const auto& [return_point, call] : operation_calls) {
    EXPECT_TRUE(reported.contains(static_cast<std::uint32_t>(return_point)))
        << "no run reported the call of " << call->callee << " in " << call->caller
        << ", which returns to " << std::hex << return_point;
  }
  for (const auto& [operation, kinds] : kinds_of_operation) {
    EXPECT_EQ(kinds.size(), 1u) << operation << " reports failed reads and failed writes";
  }
}

}  // namespace

int main(int argc, char** argv) {
  support::PrepareToStartChildren();
  ::testing::InitGoogleTest(&argc, argv);
  support::RecordSkipsFor("faults");
  if (argc >= 4) {
    program_path = argv[1];
    shim_path = argv[2];
    as_written_path = argv[3];
  }
  return RUN_ALL_TESTS();
}
