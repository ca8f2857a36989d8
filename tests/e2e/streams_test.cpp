// When the program's output leaves it: on a terminal every operation's bytes
// before it returns, on a pipe or a file only in 128-byte blocks and at the
// end. Also the final wait, which takes exactly one line.

#include <array>
#include <cctype>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "expected.h"

namespace e2e {
namespace {

class Streams : public ProgramTest {};

TEST_F(Streams, TerminalShowsEachPromptBeforeItsInput) {
  if (!profile().pty_bytes_exact) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": on a terminal the loader's "
                        "console layer, not the program, writes to it; StreamsTraced "
                        "checks the console rule on /dev/null");
  }
  const Dialogue whole = Worked();
  // What the terminal shows by the time the program waits for each answer.
  const std::vector<std::size_t> shown_before = {
      Dialogue().DimensionPrompt().bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().TypedElements(1).bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().TypedElements(2).bytes().size(),
      Dialogue().DimensionPrompt().MethodPrompt().TypedElements(3).bytes().size(),
      WorkedUpToDeletion().bytes().size(),
      whole.bytes().size(),  // the final wait
  };
  ASSERT_EQ(shown_before.size(), kWorked.answers.size());
  REQUIRE_FACILITY(support::Facility::kPseudoTerminal);
  REQUIRE_FACILITY(support::Facility::kSyscallOfChild);
  Child child = StartProgram({.stdout_kind = Stdout::kPty});
  for (std::size_t i = 0; i < kWorked.answers.size(); ++i) {
    SCOPED_TRACE("before answer " + std::to_string(i + 1));
    const std::string& out = child.WaitForOutput(shown_before[i]);
    ASSERT_TRUE(child.WaitUntilReadingInput());
    EXPECT_BYTES(out, whole.bytes().substr(0, shown_before[i]));
    child.Send(Lines({kWorked.answers[i]}));
  }
  // The final wait took its one line; the program ends with input still open.
  const RunResult run = child.Finish(/*close_input=*/false);
  EXPECT_TRUE(Completed(run));
  EXPECT_BYTES(run.out, whole.bytes());
}

TEST_F(Streams, PipeGetsNothingUntilTheBufferFills) {
  const std::string whole = Worked().bytes();
  const std::span<const std::string_view> answers = kWorked.answers;
  REQUIRE_FACILITY(support::Facility::kSyscallOfChild);
  Child child = StartProgram({});
  // The 28-byte dimension prompt stays in the program while it waits.
  ASSERT_TRUE(child.WaitUntilReadingInput());
  EXPECT_EQ(child.PeekOutput(), "");
  // Up to the second element prompt 123 bytes are held; the third element
  // prompt fills the block of 128 and sends it.
  child.Send(Lines(answers.first(3)));  // the dimension, the method, 5
  ASSERT_TRUE(child.WaitUntilReadingInput());
  child.Send(Lines(answers.subspan(3, 1)));  // 1
  EXPECT_BYTES(child.WaitForOutput(128), whole.substr(0, 128));
  ASSERT_TRUE(child.WaitUntilReadingInput());
  EXPECT_EQ(child.PeekOutput().size(), 128u);
  // The rest leaves at the end, after the final wait took its line.
  child.Send(Lines(answers.subspan(4, 2)));  // 3, the deletion
  // Waiting for Enter, the program holds what did not fill a block. (Both
  // lines arrive in one read request, so the next read it waits in, once the
  // blocks are out, is the final wait's.)
  const std::size_t blocks = whole.size() / 128 * 128;
  child.WaitForOutput(blocks);
  ASSERT_TRUE(child.WaitUntilReadingInput()) << "no final wait";
  EXPECT_BYTES(child.PeekOutput(), whole.substr(0, blocks));
  child.Send(Lines(answers.subspan(6)));  // the final Enter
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

// Requests on the objects of fds 1 and 2, from strace -f -y -s 0 lines such
// as `4242 write(1</dev/null>, ""..., 28) = 28`: each begins with the id of
// the thread that made the call, and one whose call another thread's line
// interrupted ends in `<unfinished ...>` and is finished by a `<... write
// resumed>` line, which adds nothing. The object, not the fd number, tells
// the streams apart: under a loader such as wine the program writes to
// duplicates of its fds. Any other call that could write to them counts as a
// request of size -1.
std::vector<Request> ParseTrace(const std::string& trace,
                                const std::array<std::string, 2>& streams) {
  std::vector<Request> requests;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    const auto call_start = line.find_first_not_of("0123456789 ");
    const auto open = line.find('(', call_start);
    // Signals, exits and resumed calls begin with "---", "+++" and "<...".
    if (open == std::string::npos ||
        !std::isalpha(static_cast<unsigned char>(line[call_start]))) {
      continue;
    }
    auto at = line.find_first_not_of("0123456789", open + 1);
    int fd = 0;
    for (int i = 0; i < 2 && fd == 0; ++i) {
      const std::string object = "<" + streams[i] + ">";
      if (!streams[i].empty() && line.compare(at, object.size(), object) == 0) {
        fd = i + 1;
        at += object.size();
      }
    }
    if (fd == 0) continue;
    long size = -1;
    if (line.compare(call_start, open - call_start, "write") == 0) {
      // `, ""..., SIZE`: the bytes, shown as none, then their count.
      const auto bytes = line.find(", ", at);
      const auto count =
          bytes == std::string::npos ? bytes : line.find(", ", bytes + 2);
      if (count != std::string::npos) {
        size = std::strtol(line.c_str() + count + 2, nullptr, 10);
      }
    }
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

// Runs under strace: the program's write requests, in order.
class StreamsTraced : public Streams {
 protected:
  struct Case {
    const char* name;
    Stdout kind;
    std::string input;
    std::vector<Request> requests;
    bool completes;
  };

  void SetUp() override {
    Streams::SetUp();
    REQUIRE_FACILITY(support::Facility::kStrace);
    strace_ = support::FindOnPath("strace");
    // 40 typed elements: a few kilobytes, many blocks.
    input_ = "40\n1\n";
    for (int i = 0; i < 40; ++i) {
      values_.push_back(i * 7919 % 1000 - 500);
      input_ += std::to_string(values_.back()) + "\n";
    }
  }

  Dialogue CompletedDialogue() const { return ExpectedRun(values_, true, 7); }
  std::string CompletedInput() const { return input_ + "7\n\n"; }
  std::string FailedBytes() const {
    return ExpectedRun(values_, true, std::nullopt).bytes();
  }
  std::string FailedInput() const { return input_ + "x\n"; }

  // One request per console operation.
  std::vector<Request> OnePerOperation() const {
    const Dialogue completed = CompletedDialogue();
    std::vector<Request> requests;
    for (const std::size_t size : completed.operation_sizes()) {
      requests.push_back({1, static_cast<long>(size)});
    }
    return requests;
  }

  void Check(const Case& c) const {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string trace_file = dir.path() + "/trace";
    // -f: a loader such as wine may make the requests on a thread of its own.
    std::vector<std::string> command = {
        strace_, "-f", "-o", trace_file, "-y", "-s", "0", "-e",
        "trace=write,writev,pwrite64,pwritev,pwritev2,sendfile", "--"};
    for (const std::string& word : TheTarget().command) command.push_back(word);
    // LeakSanitizer, if the program has it, cannot work under ptrace.
    Child child({.input = c.input, .stdout_kind = c.kind, .command = command,
                 .environment = {"ASAN_OPTIONS=detect_leaks=0"}});
    const std::array<std::string, 2> streams = {child.output_object(),
                                                child.error_object()};
    const RunResult run = child.Finish();
    std::vector<Request> requests = ParseTrace(ReadWholeFile(trace_file), streams);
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
      EXPECT_BYTES(run.out, FailedBytes());
    }
    EXPECT_EQ(Summary(requests), Summary(c.requests));
  }

 private:
  std::string strace_;
  std::vector<std::int32_t> values_;
  std::string input_;
};

TEST_F(StreamsTraced, WriteRequestsSeenByStrace) {
  const std::size_t total = CompletedDialogue().bytes().size();
  // 1000 typed elements: the listings, some 70 KB between two read requests,
  // leave in blocks of 128 bytes too.
  std::vector<std::int32_t> many(1000);
  std::string many_input = "1000\n1\n";
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i] = static_cast<std::int32_t>(i * 2654435761u);
    many_input += std::to_string(many[i]) + "\n";
  }
  const std::size_t many_total = ExpectedRun(many, true, 7).bytes().size();
  const Case cases[] = {
      {"pipe", Stdout::kPipe, CompletedInput(), Blocks(total), true},
      {"pipe, the listings of 1000 elements", Stdout::kPipe, many_input + "7\n\n",
       Blocks(many_total), true},
      {"file", Stdout::kFile, CompletedInput(), Blocks(total), true},
      // A character device that is no terminal counts as a console too.
      {"/dev/null: one request per operation", Stdout::kDevNull, CompletedInput(),
       OnePerOperation(), true},
      {"a failure sends the held bytes before the report", Stdout::kPipe,
       FailedInput(), Blocks(FailedBytes().size()), false},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(StreamsTraced, TerminalGetsOneRequestPerOperation) {
  if (!profile().pty_bytes_exact) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": on a terminal the loader's "
                        "console layer, not the program, writes to it; the /dev/null "
                        "case checks the same rule");
  }
  REQUIRE_FACILITY(support::Facility::kPseudoTerminal);
  Check({"terminal", Stdout::kPty, CompletedInput(), OnePerOperation(), true});
}

// What a line of `strace -f` output, "PID call(...) = RESULT" (the PID
// padded with blanks to a width), says of process `pid`, or "" where it is
// of another.
std::string_view Of(std::string_view line, std::string_view pid) {
  if (!line.starts_with(pid) || line.size() <= pid.size() || line[pid.size()] != ' ') {
    return "";
  }
  const std::size_t call = line.find_first_not_of(' ', pid.size());
  return call == std::string_view::npos ? "" : line.substr(call);
}

// Whether a line of `strace -f` output is of the program's one thread alone:
// a futex wake that woke nobody, "futex(ADDRESS, FUTEX_WAKE_PRIVATE, COUNT)
// = 0" (or FUTEX_WAKE). The C++ runtime's start-up makes one in some
// releases; with no other thread there is nobody for it to wake. A second
// thread shows itself otherwise: its clone, clone3, fork or vfork, a futex
// wait of either thread (a call left "<unfinished ...>" among them), a wake
// that woke one, or a line of another PID. `pid` is the program's, the
// first line's.
bool OfOneThread(std::string_view line, std::string_view pid) {
  const std::string_view call = Of(line, pid);
  return call.starts_with("futex(") && call.ends_with(") = 0") &&
         (call.find(", FUTEX_WAKE, ") != std::string_view::npos ||
          call.find(", FUTEX_WAKE_PRIVATE, ") != std::string_view::npos);
}

TEST(StraceLines, OnlyAWakeThatWokeNobodyIsOfOneThread) {
  const struct {
    std::string_view line;
    bool of_one_thread;
  } cases[] = {
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAKE_PRIVATE, 2147483647) = 0", true},
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAKE, 1) = 0", true},
      {"4242  futex(0x7f3a1c2d8a4c, FUTEX_WAKE_PRIVATE, 2147483647) = 0", true},
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAKE_PRIVATE, 1) = 1", false},
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAIT_PRIVATE, 2, NULL) = 0", false},
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAIT_BITSET_PRIVATE|FUTEX_CLOCK_REALTIME, 0, "
       "NULL, FUTEX_BITSET_MATCH_ANY) = -1 EAGAIN (Resource temporarily unavailable)",
       false},
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAKE_OP_PRIVATE, 1, 1, 0x7f3a1c2d8a48, "
       "FUTEX_OP_SET<<28|0<<12|FUTEX_OP_CMP_GT<<24|0x1) = 0", false},
      {"4242 futex(0x7f3a1c2d8a4c, FUTEX_WAKE_PRIVATE, 2147483647 <unfinished ...>", false},
      {"4243 futex(0x7f3a1c2d8a4c, FUTEX_WAKE_PRIVATE, 2147483647) = 0", false},
      {"42420 futex(0x7f3a1c2d8a4c, FUTEX_WAKE_PRIVATE, 2147483647) = 0", false},
      {"4242 clone3({flags=CLONE_VM|CLONE_FS|CLONE_FILES|CLONE_SIGHAND|CLONE_THREAD, "
       "exit_signal=0, stack=0x7f3a1b5ff000, stack_size=0x7fff00}, 88) = 4243", false},
      {"4242 clone(child_stack=NULL, flags=CLONE_CHILD_CLEARTID|CLONE_CHILD_SETTID|SIGCHLD, "
       "child_tidptr=0x7f3a1c5e6a10) = 4243", false},
      {"4242 membarrier(MEMBARRIER_CMD_QUERY, 0) = 0x1fb", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OfOneThread(c.line, "4242"), c.of_one_thread) << c.line;
  }
}

// The program runs on one thread: a long run to a pipe, 200,000 generated
// elements and some 20 MB of listings, starts no thread or process and
// never waits on or wakes another (OfOneThread).
TEST_F(StreamsTraced, OneThreadSeenByStrace) {
  if (!profile().process_is_the_program) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": the loader runs threads of "
                        "its own in the program's process");
  }
  TempDir dir;
  const std::string trace_file = dir.path() + "/trace";
  std::vector<std::string> command = {
      support::FindOnPath("strace"), "-f", "--seccomp-bpf", "-o", trace_file, "-e",
      "trace=clone,clone3,fork,vfork,futex,membarrier", "--"};
  for (const std::string& word : TheTarget().command) command.push_back(word);
  const RunResult run = RunProgram({.input = "200000\n2\n5\n\n",
                                    .command = command,
                                    .environment = {"ASAN_OPTIONS=detect_leaks=0"},
                                    .timeout = std::chrono::seconds(120)});
  EXPECT_TRUE(Completed(run));
  EXPECT_GT(run.out.size(), std::size_t{20000000});
  // The trace ends with the program's exit, so strace did follow it; every
  // line before that must be of the program's one thread.
  const std::string trace = ReadWholeFile(trace_file);
  const std::string pid = trace.substr(0, trace.find_first_not_of("0123456789"));
  std::istringstream lines(trace);
  std::string line;
  std::vector<std::string> others;
  bool exited = false;
  while (std::getline(lines, line)) {
    if (!pid.empty() && Of(line, pid) == "+++ exited with 0 +++") {
      exited = true;
    } else if (!OfOneThread(line, pid)) {
      others.push_back(line);
    }
  }
  EXPECT_TRUE(exited) << "strace did not see the program exit:\n" << trace;
  EXPECT_TRUE(others.empty()) << "calls of another thread's making:\n" << trace;
}

}  // namespace
}  // namespace e2e
