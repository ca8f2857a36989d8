// When the program's output leaves it: on a terminal every operation's bytes
// before it returns, on a pipe or a file only in 128-byte blocks and at the
// end. Also the final wait, which takes exactly one line.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "expected.h"

namespace e2e {
namespace {

class Streams : public ProgramTest {};

// Keyboard 5, 1, 3; deletion 2; a line for the final wait.
const std::vector<std::string> kAnswers = {"3", "1", "5", "1", "3", "2", ""};

Dialogue WholeDialogue() { return ExpectedRun({5, 1, 3}, true, 2); }

TEST_F(Streams, TerminalShowsEachPromptBeforeItsInput) {
  if (!profile().stdin_read_is_visible) {
    GTEST_SKIP() << "cannot see the program wait for input here";
  }
  const Dialogue whole = WholeDialogue();
  // What the terminal shows by the time the program waits for each answer.
  const std::vector<std::size_t> shown_before = {
      Dialogue().DimensionPrompt().bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().TypedElements(1).bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().TypedElements(2).bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().TypedElements(3).bytes().size(),
      ExpectedRun({5, 1, 3}, true, std::nullopt).bytes().size(),
      whole.bytes().size(),  // the final wait
  };
  Child child({.stdout_kind = Stdout::kPty});
  for (std::size_t i = 0; i < kAnswers.size(); ++i) {
    SCOPED_TRACE("before answer " + std::to_string(i + 1));
    const std::string& out = child.WaitForOutput(shown_before[i]);
    ASSERT_TRUE(child.WaitUntilReadingInput());
    if (profile().pty_bytes_exact) {
      EXPECT_BYTES(out, whole.bytes().substr(0, shown_before[i]));
    }
    child.Send(kAnswers[i] + "\n");
  }
  // The final wait took its one line; the program ends with input still open.
  const RunResult run = child.Finish(/*close_input=*/false);
  EXPECT_TRUE(Completed(run));
  if (profile().pty_bytes_exact) {
    EXPECT_BYTES(run.out, whole.bytes());
  }
}

TEST_F(Streams, PipeGetsNothingUntilTheBufferFills) {
  if (!profile().stdin_read_is_visible) {
    GTEST_SKIP() << "cannot see the program wait for input here";
  }
  const std::string whole = WholeDialogue().bytes();
  Child child({});
  // The 28-byte dimension prompt stays in the program while it waits.
  ASSERT_TRUE(child.WaitUntilReadingInput());
  EXPECT_EQ(child.PeekOutput(), "");
  // Up to the second element prompt 123 bytes are held; the third element
  // prompt fills the block of 128 and sends it.
  child.Send("3\n1\n5\n");
  ASSERT_TRUE(child.WaitUntilReadingInput());
  child.Send("1\n");
  EXPECT_BYTES(child.WaitForOutput(128), whole.substr(0, 128));
  ASSERT_TRUE(child.WaitUntilReadingInput());
  EXPECT_EQ(child.PeekOutput().size(), 128u);
  // The rest leaves at the end, after the final wait took its line.
  child.Send("3\n2\n");
  // Waiting for Enter, the program holds what did not fill a block. (Both
  // lines arrive in one read request, so the next read it waits in, once the
  // blocks are out, is the final wait's.)
  const std::size_t blocks = whole.size() / 128 * 128;
  child.WaitForOutput(blocks);
  ASSERT_TRUE(child.WaitUntilReadingInput()) << "no final wait";
  EXPECT_BYTES(child.PeekOutput(), whole.substr(0, blocks));
  child.Send("\n");
  const RunResult run = child.Finish(/*close_input=*/false);
  EXPECT_TRUE(Completed(run));
  EXPECT_BYTES(run.out, whole);
}

// One write request as strace shows it.
struct Request {
  int fd;
  long size;
  bool operator==(const Request&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Request& request) {
  return out << "fd " << request.fd << ": " << request.size;
}

// Requests on fds 1 and 2, from "write(0x1, 0x55d0..., 0x80) = 0x80" lines.
// Any other call that could write to them counts as a request of size -1.
std::vector<Request> ParseTrace(const std::string& trace) {
  std::vector<Request> requests;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    const auto open = line.find('(');
    if (open == std::string::npos || line.starts_with("+++") ||
        line.starts_with("---")) {
      continue;
    }
    const std::string call = line.substr(0, open);
    const int fd = static_cast<int>(std::strtol(line.c_str() + open + 1, nullptr, 16));
    if (fd != 1 && fd != 2) continue;
    const auto last_comma = line.rfind(',', line.find(')'));
    const long size = call == "write"
                          ? std::strtol(line.c_str() + last_comma + 1, nullptr, 16)
                          : -1;
    requests.push_back({fd, size});
  }
  return requests;
}

// Run-length form, lossless and short: "fd 1: 128 x31, fd 1: 51".
std::string Summary(const std::vector<Request>& requests) {
  std::ostringstream text;
  for (std::size_t i = 0; i < requests.size();) {
    std::size_t same = 1;
    while (i + same < requests.size() && requests[i + same] == requests[i]) ++same;
    text << (i > 0 ? ", " : "") << requests[i];
    if (same > 1) text << " x" << same;
    i += same;
  }
  return text.str();
}

std::vector<Request> Blocks(std::size_t total) {
  std::vector<Request> requests(total / 128, Request{1, 128});
  if (total % 128 != 0) requests.push_back({1, static_cast<long>(total % 128)});
  return requests;
}

TEST_F(Streams, WriteRequestsSeenByStrace) {
  if (!profile().write_requests_are_traceable) {
    GTEST_SKIP() << "strace does not show the program's requests here";
  }
  const std::string strace = FindOnPath("strace");
  if (strace.empty()) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "strace is missing";
    GTEST_SKIP() << "strace is not installed";
  }
  // 40 typed elements: a few kilobytes, many blocks.
  std::vector<std::int32_t> values;
  std::string input = "40\n1\n";
  for (int i = 0; i < 40; ++i) {
    values.push_back(i * 7919 % 1000 - 500);
    input += std::to_string(values.back()) + "\n";
  }
  const Dialogue completed = ExpectedRun(values, true, 7);
  const std::string completed_input = input + "7\n\n";
  const std::string failed_bytes = ExpectedRun(values, true, std::nullopt).bytes();

  std::vector<Request> on_terminal;
  for (const std::size_t size : completed.operation_sizes()) {
    on_terminal.push_back({1, static_cast<long>(size)});
  }

  const struct {
    const char* name;
    Stdout kind;
    std::string input;
    std::vector<Request> requests;
    bool completes;
  } cases[] = {
      {"pipe", Stdout::kPipe, completed_input, Blocks(completed.bytes().size()), true},
      {"file", Stdout::kFile, completed_input, Blocks(completed.bytes().size()), true},
      {"terminal: one request per operation", Stdout::kPty, completed_input,
       on_terminal, true},
      {"a failure sends the held bytes before the report", Stdout::kPipe,
       input + "x\n", Blocks(failed_bytes.size()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string trace_file = dir.path() + "/trace";
    std::vector<std::string> command = {strace, "-o", trace_file, "-e",
                                        "trace=write,writev,pwrite64,pwritev,pwritev2,sendfile",
                                        "-e", "raw=all", "--"};
    for (const std::string& word : TheTarget().command) command.push_back(word);
    // LeakSanitizer, if the program has it, cannot work under ptrace.
    const RunResult run = RunProgram({.input = c.input, .stdout_kind = c.kind,
                                      .command = command,
                                      .environment = {"ASAN_OPTIONS=detect_leaks=0"}});
    std::vector<Request> requests = ParseTrace(ReadWholeFile(trace_file));
    if (c.completes) {
      EXPECT_TRUE(Completed(run));
    } else {
      // The report: its text, then CR LF in a second request.
      ASSERT_GE(requests.size(), 2u);
      EXPECT_EQ(requests.back(), (Request{2, 2}));
      EXPECT_EQ(requests[requests.size() - 2].fd, 2);
      EXPECT_EQ(static_cast<std::size_t>(requests[requests.size() - 2].size) + 2,
                run.err.size());
      requests.resize(requests.size() - 2);
      EXPECT_BYTES(run.out, failed_bytes);
    }
    EXPECT_EQ(Summary(requests), Summary(c.requests));
  }
}

}  // namespace
}  // namespace e2e
