// Whole runs through the exercises: filling, the reports, the sorts and the
// deletion, byte for byte.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "expected.h"

namespace e2e {
namespace {

class WholeDialogue : public ProgramTest {};

// The typed run 5 3 9 1 up to and including the deletion prompt.
Dialogue Typed5391UpToDeletion() {
  return Dialogue()
      .DimensionPrompt()
      .MethodPrompt()
      .TypedElements(4)
      .Sum(18)
      .Maximum(9, 3)
      .Minimum(1, 4)
      .Verdict(Order::kUnordered)
      .Listing({1, 3, 5, 9})
      .Listing({9, 5, 3, 1})
      .DeletionPrompt();
}

TEST_F(WholeDialogue, WorkedExamples) {
  const struct {
    const char* name;
    std::string input;
    Dialogue out;
  } cases[] = {
      {"dimension 3, typed 5 1 3, deletion 2", kWorked.Input(), Worked()},
      {"typed 5 3 9 1, deletion 2", Lines({"4", "1", "5", "3", "9", "1", "2", ""}),
       Typed5391UpToDeletion().Listing({9, 3, 1})},
      // Nothing to judge: no extremes, no verdict, empty listings.
      {"dimension 0", Lines({"0", "1", "1", ""}),
       Dialogue().DimensionPrompt().MethodPrompt().Sum(0).DeletionPrompt()},
      {"dimension 1: no pair to judge", Lines({"1", "1", "-7", "1", ""}),
       Dialogue()
           .DimensionPrompt()
           .MethodPrompt()
           .TypedElements(1)
           .Sum(-7)
           .Maximum(-7, 1)
           .Minimum(-7, 1)
           .Listing({-7})
           .Listing({-7})
           .DeletionPrompt()},
  };
  REQUIRE_FACILITY(support::Facility::kPseudoTerminal);
  for (const Stdout kind : {Stdout::kPipe, Stdout::kFile, Stdout::kPty}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", stdout on " + std::string(NameOf(kind)));
      const RunResult run = RunProgram({.input = c.input, .stdout_kind = kind});
      EXPECT_TRUE(Completed(run));
      if (kind != Stdout::kPty || profile().pty_bytes_exact) {
        EXPECT_BYTES(run.out, c.out.bytes());
      }
    }
  }
}

std::string TypedInput(const std::vector<std::int32_t>& values, std::int32_t deletion) {
  std::string input = std::to_string(values.size()) + "\n1\n";
  for (const std::int32_t value : values) input += std::to_string(value) + "\n";
  return input + std::to_string(deletion) + "\n\n";
}

std::vector<std::int32_t> Sorted(std::vector<std::int32_t> values, bool descending) {
  std::sort(values.begin(), values.end());
  if (descending) std::reverse(values.begin(), values.end());
  return values;
}

TEST_F(WholeDialogue, Reports) {
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t sum;
    std::int32_t max, max_position;
    std::int32_t min, min_position;
    Order order;
  } cases[] = {
      {{3, 7, 7, 1}, 18, 7, 2, 1, 4, Order::kUnordered},  // ties: the first seven
      {{4, 1, 4, 1}, 10, 4, 1, 1, 2, Order::kUnordered},
      {{1, 2, 3}, 6, 3, 3, 1, 1, Order::kAscending},
      {{3, 2, 1}, 6, 3, 1, 1, 3, Order::kDescending},
      {{1, 1, 2}, 4, 2, 3, 1, 1, Order::kUnordered},
      {{2, 2, 1}, 5, 2, 1, 1, 3, Order::kUnordered},
      {{2, 1, 3}, 6, 3, 3, 1, 2, Order::kUnordered},
      {{1, 3, 2}, 6, 3, 2, 1, 1, Order::kUnordered},
      {{-5, 8}, 3, 8, 2, -5, 1, Order::kAscending},
      {{8, -5}, 3, 8, 1, -5, 2, Order::kDescending},
      {{6, 6}, 12, 6, 1, 6, 1, Order::kUnordered},
      {{2147483647, 1}, INT32_MIN, 2147483647, 1, 1, 2, Order::kDescending},
      {{INT32_MIN, 2147483647, -1}, -2, 2147483647, 2, INT32_MIN, 1,
       Order::kUnordered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    const RunResult run = RunProgram({.input = TypedInput(c.values, 1)});
    EXPECT_TRUE(Completed(run));
    const std::vector<std::int32_t> descending = Sorted(c.values, true);
    EXPECT_BYTES(run.out,
                 Dialogue()
                     .DimensionPrompt()
                     .MethodPrompt()
                     .TypedElements(c.values.size())
                     .Sum(c.sum)
                     .Maximum(c.max, c.max_position)
                     .Minimum(c.min, c.min_position)
                     .Verdict(c.order)
                     .Listing(Sorted(c.values, false))
                     .Listing(descending)
                     .DeletionPrompt()
                     .Listing({descending.begin() + 1, descending.end()})
                     .bytes());
  }
}

TEST_F(WholeDialogue, DeletionPositions) {
  // 5 3 9 1 in descending order is 9 5 3 1.
  const struct {
    std::int32_t position;
    std::vector<std::int32_t> left;
  } cases[] = {
      {1, {5, 3, 1}},
      {2, {9, 3, 1}},
      {4, {9, 5, 3}},                 // the last
      {5, {9, 5, 3}},                 // beyond: nothing moves, the count drops
      {2147483647, {9, 5, 3}},
      {0, {5, 3, 1}},                 // below 1: as position 1
      {-5, {5, 3, 1}},
      {INT32_MIN, {9, 5, 3}},         // k - 1 wraps: nothing moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    const RunResult run = RunProgram({.input = TypedInput({5, 3, 9, 1}, c.position)});
    EXPECT_TRUE(Completed(run));
    EXPECT_BYTES(run.out, Typed5391UpToDeletion().Listing(c.left).bytes());
  }
}

// Worked transcripts of the deletion where the array is smallest: the
// listing it leaves, spelled out for each position.
TEST_F(WholeDialogue, DeletionInArraysOfNoneOneAndTwoElements) {
  const struct {
    std::vector<std::int32_t> values;
    std::int32_t position;
    std::vector<std::int32_t> left;
  } cases[] = {
      {{}, 1, {}},
      {{}, 0, {}},
      {{}, 2, {}},
      {{}, INT32_MIN, {}},
      {{-7}, 1, {}},
      {{-7}, 0, {}},
      {{-7}, -1, {}},
      {{-7}, 2, {}},
      {{-7}, INT32_MIN, {}},
      {{4, 8}, 1, {4}},            // descending: 8 4
      {{4, 8}, 2, {8}},
      {{4, 8}, 3, {8}},            // past the count: the last dropped
      {{4, 8}, INT32_MAX, {8}},
      {{4, 8}, 0, {4}},            // below 1: as position 1
      {{4, 8}, -2147483647, {4}},
      {{4, 8}, INT32_MIN, {8}},    // as past the count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values) + ", position " +
                 std::to_string(c.position));
    const RunResult run = RunProgram({.input = TypedInput(c.values, c.position)});
    EXPECT_TRUE(Completed(run));
    EXPECT_BYTES(run.out, ExpectedRun(c.values, true, std::nullopt).bytes() +
                              Dialogue().Listing(c.left).bytes());
  }
}

// The values echoed by a generating fill, read from the start of stdout:
// the two prompts, then `count` lines of the element label and a value.
// Stops at the first line that does not have that form.
std::vector<std::int32_t> EchoedValues(const std::string& out, std::size_t count) {
  std::vector<std::int32_t> values;
  std::size_t at = Dialogue().DimensionPrompt().MethodPrompt().bytes().size();
  const std::string label = Cp866(text::kElement);
  while (values.size() < count && out.compare(at, label.size(), label) == 0) {
    at += label.size();
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos || end == at || end - at > 11) break;
    values.push_back(std::stoi(out.substr(at, end - at)));
    at = end + 2;
  }
  return values;
}

TEST_F(WholeDialogue, EveryChoiceButOneGenerates) {
  constexpr std::size_t kCount = 50;
  const struct {
    const char* name;
    std::string input;
    std::int32_t deletion;
  } cases[] = {
      {"choice 2", Lines({"50", "2", "3", ""}), 3},
      {"choice 7", Lines({"50", "7", "50", ""}), 50},
      {"choice 0", Lines({"50", "0", "1", ""}), 1},
      {"choice -1", Lines({"50", "-1", "-1", ""}), -1},
      {"input ends after the dimension", Lines({"50"}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunProgram({.input = c.input});
    EXPECT_TRUE(Completed(run));
    const std::vector<std::int32_t> values = EchoedValues(run.out, kCount);
    ASSERT_EQ(values.size(), kCount) << "stdout does not echo 50 values";
    for (const std::int32_t value : values) {
      EXPECT_GE(value, 0);
      EXPECT_LE(value, 9999);
    }
    EXPECT_BYTES(run.out, ExpectedRun(values, false, c.deletion).bytes());
  }
}

TEST_F(WholeDialogue, LargeTypedRun) {
  constexpr std::size_t kCount = 200000;
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::int32_t> full_range(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<std::int32_t> few(-3, 3);
  std::vector<std::int32_t> values(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    values[i] = i % 5 == 0 ? few(random) : full_range(random);  // with many ties
  }
  constexpr std::int32_t kDeletion = 123457;
  const RunResult run = RunProgram({.input = TypedInput(values, kDeletion),
                             .stdin_kind = Stdin::kFile,
                             .stdout_kind = Stdout::kFile,
                             .timeout = std::chrono::seconds(120)});
  EXPECT_TRUE(Completed(run));
  EXPECT_BYTES(run.out, ExpectedRun(values, true, kDeletion).bytes());
}

// The run's deepest frames fit in a tight stack: the sort, whose working
// storage could take 24 KiB of frames, keeps it off the stack. 20,000
// full-range values make the sort go two bytes deep. The launcher starts the
// program without address randomisation, so that its start takes the same
// stack on every run, with an empty environment, which takes none of it:
// the start needs under 8 KiB there, so at 16 KiB it cannot be what fails,
// and any signal is the program's fault. The empty dialogue, whose frames
// are the start's and the prompts', shows that the start fits.
TEST_F(WholeDialogue, ALargeTypedRunFitsInA16KiBStack) {
  if (!profile().stack_limit_applies) {
    SKIP_NOT_APPLICABLE("--profile=" << profile().name << ": a stack limit does not "
                        "reach the program");
  }
  const std::string program = ReadWholeFile(ProgramFile());
  if (program.find("__asan_init") != std::string::npos) {
    SKIP_NOT_APPLICABLE("a build with a sanitizer's runtime needs more stack than the "
                        "program");
  }
  REQUIRE_FACILITY(support::Facility::kFixedStack);
  std::mt19937 random(20240602);
  std::uniform_int_distribution<std::int32_t> full_range(INT32_MIN, INT32_MAX);
  std::vector<std::int32_t> values(20000);
  for (std::int32_t& value : values) value = full_range(random);
  constexpr std::int32_t kDeletion = 777;
  const struct {
    const char* name;
    std::vector<std::int32_t> values;
  } cases[] = {
      {"the empty dialogue", {}},
      {"20,000 full-range values", values},
  };
  std::vector<std::string> command = {support::LauncherPath(), "--fixed-stack=16", "--"};
  for (const std::string& word : TheTarget().command) command.push_back(word);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunProgram({.input = TypedInput(c.values, kDeletion),
                                      .stdin_kind = Stdin::kFile,
                                      .stdout_kind = Stdout::kFile,
                                      .command = command,
                                      .unset = {""},
                                      .timeout = std::chrono::seconds(60)});
    EXPECT_TRUE(Completed(run));
    EXPECT_BYTES(run.out, ExpectedRun(c.values, true, kDeletion).bytes());
  }
}

// A reader that pauses: the pipe fills, the program's requests wait, and so
// does the program once everything it may hold ahead is full; all of it goes
// on when the reader takes more. Nothing is lost, doubled or reordered. The
// listings, some 1.5 MB, are more than the pipe and the program together
// hold while they wait, so the program must stop at least once; each time it
// can go no further, the test takes what the pipe holds.
TEST_F(WholeDialogue, AReaderThatPausesGetsEveryByte) {
  std::vector<std::int32_t> values(12000);
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<std::int32_t>((i * 2654435761u) ^ (i << 7));
  }
  const std::string expected = ExpectedRun(values, true, 6000).bytes();
  Child child = StartProgram({.input = TypedInput(values, 6000),
                              .stdin_kind = Stdin::kFile,
                              .timeout = std::chrono::seconds(120)});
  int stops = 0;
  while (child.WaitUntilHeldByOutput()) {
    ++stops;
    child.PeekOutput();
  }
  EXPECT_GE(stops, 1);
  const RunResult run = child.Finish();
  EXPECT_TRUE(Completed(run));
  EXPECT_BYTES(run.out, expected);
}

}  // namespace
}  // namespace e2e
