// The stream rules that a whole run shows only indirectly: request sizes and
// counts, what a failure loses, and where reading stops.
#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/operations.h"
#include "console/input.h"
#include "console/number.h"
#include "console/output.h"
#include "console/recorded_code.h"
#include "tests/support/bytes.h"
#include "tests/support/dialogue.h"
#include "tests/unit/fixture.h"

namespace {

using platform::OutputKind;

class Streams : public ::testing::Test {
 protected:
  void SetUp() override { unit::Reset(); }
  void TearDown() override { unit::Reset(); }
};

TEST_F(Streams, FullBufferLeavesAtOnceAndTheRestAtClose) {
  for (const std::size_t size : {60, 60, 60, 20}) {
    console::Append(std::string(size, 'a'), nullptr, false);
  }
  EXPECT_EQ(fake::os.write_sizes, std::vector<std::size_t>{128});
  console::PushToConsole();  // not a console: nothing more leaves
  EXPECT_EQ(fake::os.write_sizes, std::vector<std::size_t>{128});
  console::CloseOutputIgnoringFailure();
  EXPECT_EQ(fake::os.write_sizes, (std::vector<std::size_t>{128, 72}));
}

TEST_F(Streams, HeldPlusAppendedMakesWholeRequests) {
  std::string appended;
  for (char byte = 'a'; byte < 'h'; ++byte) {  // 7 * 67 = 469: three blocks
    console::Append(std::string(67, byte), nullptr, false);
    appended += std::string(67, byte);
  }
  EXPECT_EQ(fake::os.write_sizes, (std::vector<std::size_t>{128, 128, 128}));
  console::Append(std::string(42, 'h'), nullptr, false);  // 85 held + 42 = 127: stays
  EXPECT_EQ(fake::os.write_sizes.size(), 3u);
  console::Append("i", nullptr, false);
  EXPECT_EQ(fake::os.write_sizes.size(), 4u);
  EXPECT_EQ(fake::os.out, appended + std::string(42, 'h') + "i");
}

TEST_F(Streams, ConsoleSendsEachOperationBeforeItReturns) {
  fake::os.output_kind = OutputKind::kCharacterDevice;
  console::WritePrompt("abc");
  console::WriteLabelled("x ", -5);
  console::WriteCaption("end");
  EXPECT_EQ(fake::os.out, "abcx -5\r\nend\r\n");
  EXPECT_EQ(fake::os.write_sizes, (std::vector<std::size_t>{3, 6, 5}));
}

TEST_F(Streams, FailedWriteLosesItsBufferAndTheRestOfTheAppend) {
  fake::os.write_errors = {28};
  console::Append(std::string(100, 'a'), nullptr, false);
  console::Append(std::string(60, 'b'), nullptr, false);
  EXPECT_EQ(console::TakeRecordedCode().number, 28);
  EXPECT_TRUE(fake::os.write_sizes.empty());
  console::Append("c", nullptr, false);
  console::CloseOutputIgnoringFailure();
  EXPECT_EQ(fake::os.out, "c");
}

// The stream rules on their own, for a run of operations, each a list of
// pieces: a block leaves the moment it is full, a failed request loses its
// block and the rest of the piece that filled it, the operation's later
// pieces still go in, and its check ends the run; on a console each
// operation ends by sending what is held. What is held at the end leaves
// with one more request.
struct StreamModel {
  std::size_t failing = 0;  // the request that fails; 0: none
  bool console = false;
  std::string out;
  std::vector<std::size_t> sizes;
  std::int32_t raised = 0;
  std::string held;
  std::size_t requests = 0;

  bool Request() {
    if (++requests == failing) {
      raised = 28;
      held.clear();
      return false;
    }
    out += held;
    sizes.push_back(held.size());
    held.clear();
    return true;
  }
  void Operation(const std::vector<std::string>& pieces) {
    if (raised != 0) return;
    for (const std::string& piece : pieces) {
      for (const char byte : piece) {
        held += byte;
        if (held.size() == 128 && !Request()) break;
      }
    }
    if (console && !held.empty() && raised == 0) Request();
  }
  void Close() {  // a failure here is not reported: the bytes are lost
    if (held.empty() || ++requests == failing) return;
    out += held;
    sizes.push_back(held.size());
  }
};

// A listing written in one call, and the same lines written one call each,
// send what the stream rules say: the same bytes in the same requests, and
// the same failure with what the buffer then holds, from every place in a
// block where the listing may start and with each request failing in turn.
TEST_F(Streams, ListingsKeepTheStreamRules) {
  // Values of 1 to 11 bytes, some repeated; and a sorted run of few values
  // across a change of length, each repeated, whose lines are made once a
  // value.
  std::vector<std::int32_t> spread;
  for (std::int32_t i = 0; i < 60; ++i) {
    const std::int32_t value = i % 5 == 0 ? INT32_MIN + i : (i % 2 ? 1 : -1) * i * i * i * 97;
    spread.insert(spread.end(), i % 3 == 0 ? 3 : 1, value);
  }
  std::vector<std::int32_t> sorted;
  for (std::int32_t i = 0; i < 90; ++i) sorted.push_back(9990 + i / 4);
  // Values of more than four digits, the first and the last close, whose
  // lines share the digits before the last four: across a sign, a change of
  // length and the ends of the range, with values of four digits among them.
  std::vector<std::int32_t> close;
  for (std::int32_t i = 0; i < 60; ++i) close.push_back(-20500 + i * 700 + i % 3);
  for (const std::int32_t base : {99990000, INT32_MIN, INT32_MAX - 20020}) {
    for (std::int32_t i = 0; i < 12; ++i) close.push_back(base + i * 1820 - (i == 6));
  }
  close.push_back(9500);
  // Lines of up to 19 bytes, and of up to 53: longer than the common ones.
  for (const std::vector<std::int32_t>& values : {spread, sorted, close})
  for (const std::string label : {"label ", "a label of forty bytes, to the line end "}) {
  struct Outcome {
    std::string out;
    std::vector<std::size_t> sizes;
    std::int32_t raised = 0;
  };
  const auto expected = [&](std::size_t lead, std::size_t failing, bool console) {
    StreamModel model;
    model.failing = failing;
    model.console = console;
    model.Operation({std::string(lead / 2, 'p')});
    model.Operation({std::string(lead - lead / 2, 'p')});
    for (const std::int32_t value : values) {
      model.Operation({label, std::to_string(value), "\r\n"});
    }
    model.Operation({"end", "\r\n"});
    model.Close();
    return Outcome{model.out, model.sizes, model.raised};
  };
  const auto run = [&](bool in_one_call, std::size_t lead, std::size_t failing,
                       bool console) {
    unit::Reset();
    if (console) fake::os.output_kind = OutputKind::kCharacterDevice;
    if (failing > 0) {
      fake::os.write_errors.assign(failing - 1, 0);
      fake::os.write_errors.push_back(28);
    }
    Outcome outcome;
    try {
      console::WritePrompt(std::string(lead / 2, 'p'));
      console::WritePrompt(std::string(lead - lead / 2, 'p'));
      if (in_one_call) {
        console::WriteLabelledEach(label, values.data(),
                                   static_cast<std::int32_t>(values.size()));
      } else {
        for (const std::int32_t value : values) console::WriteLabelled(label, value);
      }
      console::WriteCaption("end");
    } catch (const unit::Raised& failure) {
      outcome.raised = failure.code;
    }
    console::CloseOutputIgnoringFailure();
    outcome.out = fake::os.out;
    outcome.sizes = fake::os.write_sizes;
    return outcome;
  };
  for (const bool console : {false, true}) {
    for (std::size_t lead = 0; lead < 128; ++lead) {
      const std::size_t requests = expected(lead, 0, console).sizes.size();
      for (std::size_t failing = 0; failing <= requests; ++failing) {
        const Outcome model = expected(lead, failing, console);
        for (const bool in_one_call : {false, true}) {
          SCOPED_TRACE(::testing::Message()
                       << (console ? "a console" : "a file") << ", " << lead
                       << " bytes before, request " << failing << " fails, "
                       << (in_one_call ? "in one call" : "a call a line"));
          const Outcome outcome = run(in_one_call, lead, failing, console);
          ASSERT_EQ(outcome.raised, model.raised);
          ASSERT_EQ(outcome.sizes, model.sizes);
          ASSERT_EQ(outcome.out, model.out);
        }
      }
      if (console) break;  // each line leaves by itself: one start will do
    }
  }
  }
}

TEST_F(Streams, UnavailableOutputRecords105AndIsTriedAgain) {
  fake::os.output_kind = OutputKind::kUnavailable;
  console::Append("lost", nullptr, false);
  EXPECT_EQ(console::TakeRecordedCode().number, 105);
  fake::os.output_kind = OutputKind::kUndetermined;
  console::Append("lost", nullptr, false);
  EXPECT_EQ(console::TakeRecordedCode().number, 105);
  fake::os.output_kind = OutputKind::kOther;
  console::Append("kept", nullptr, false);
  console::CloseOutputIgnoringFailure();
  EXPECT_EQ(fake::os.out, "kept");
}

TEST_F(Streams, OperationFailureIsRaisedAsEInOutError) {
  fake::os.write_errors = {32};
  fake::os.output_kind = OutputKind::kCharacterDevice;
  try {
    console::WritePrompt("x");
    FAIL() << "no failure raised";
  } catch (const unit::Raised& failure) {
    EXPECT_EQ(failure.code, 32);
    EXPECT_EQ(failure.message, "I/O error 32");
    EXPECT_NE(failure.address, nullptr);
  }
  EXPECT_EQ(console::TakeRecordedCode().number, 0) << "raising takes the code";
}

TEST_F(Streams, NumbersAndLineEnds) {
  const struct {
    std::string input;
    std::vector<std::int32_t> numbers;
  } cases[] = {
      {"12 34\n56\n", {12, 56}},
      {"12\t34\r\n56\r\n", {12, 56}},
      {"5\r7\r\n9\n", {5, 9}},            // a lone CR ends no line
      {"5\r7\r9\n", {5, 0}},              // ...so the skip runs to the LF
      {"\n\n  \n\t 8\n", {8}},            // blank lines are crossed
      {"42", {42, 0, 0}},                 // end of input in a token
      {"42\x1A" "7\n", {42, 0}},          // 0x1A ends the input
      {"+" + std::string(30, '0') + "12\n3\n", {1, 3}},  // cut at 32 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    unit::Reset();
    fake::os.reads = {{c.input}};
    for (const std::int32_t expected : c.numbers) {
      EXPECT_EQ(console::ReadInteger(), expected);
    }
  }
}

TEST_F(Streams, InvalidTokenConsumesItsLineThenFails) {
  for (const std::string& line :
       {std::string("12abc rest"), std::string("1.5"), std::string(33, '1')}) {
    SCOPED_TRACE(line);
    unit::Reset();
    fake::os.reads = {{line + "\n7\n"}};
    try {
      console::ReadInteger();
      FAIL() << "no failure raised";
    } catch (const unit::Raised& failure) {
      EXPECT_EQ(failure.message, "Invalid numeric input");
    }
    EXPECT_EQ(console::ReadInteger(), 7);
  }
}

TEST_F(Streams, TokenSpansReadRequests) {
  const struct {
    std::deque<fake::ReadStep> reads;
    std::int32_t value;
  } cases[] = {
      {{{"12"}, {"34\n"}}, 1234},
      {{{"-"}, {"$"}, {"1F"}, {"\n"}}, -31},
      {{{"+" + std::string(20, '0')}, {std::string(10, '0') + "12\n"}}, 1},
      {{{"42"}, {"\x1A" "7\n"}}, 42},
  };
  for (const auto& c : cases) {
    std::string steps;
    for (const fake::ReadStep& step : c.reads) {
      steps += (steps.empty() ? "" : " | ") + support::Escaped(step.bytes);
    }
    SCOPED_TRACE("read requests " + steps);
    unit::Reset();
    fake::os.reads = c.reads;
    EXPECT_EQ(console::ReadInteger(), c.value);
    EXPECT_EQ(console::ReadInteger(), 0) << "the input is used up";
  }
}

// Wherever a token lies in the buffer, it reads as its value: across the
// end of a read request, and with stale bytes of an earlier request behind
// the last one delivered.
TEST_F(Streams, TokensReadAsTheirValueWhereverTheyLie) {
  for (const support::TokenForm& form : support::kTokenForms) {
    for (std::size_t offset = 100; offset < 128; ++offset) {
      const std::string token(form.token);
      SCOPED_TRACE("\"" + support::Escaped(token) + "\" at offset " +
                   std::to_string(offset));
      unit::Reset();
      // Lines of one digit, and one of two for an odd offset, up to `offset`.
      std::string filler;
      std::size_t lines = 0;
      if (offset % 2 == 1) {
        filler = "11\n";
        ++lines;
      }
      while (filler.size() < offset) {
        filler += "1\n";
        ++lines;
      }
      fake::os.reads = {{filler + token + "\n" + std::string(40, '9')}};
      for (std::size_t i = 0; i < lines; ++i) ASSERT_NE(console::ReadInteger(), 0);
      if (form.value) {
        EXPECT_EQ(console::ReadInteger(), *form.value);
      } else {
        EXPECT_THROW(console::ReadInteger(), unit::Raised);
      }
    }
  }
}

TEST_F(Streams, StaleDigitsAfterTheLastRequestAreNotRead) {
  std::string lines;
  for (int i = 0; i < 16; ++i) lines += "5555555\n";  // one whole request
  fake::os.reads = {{lines}, {"3\n12"}};
  for (int i = 0; i < 16; ++i) ASSERT_EQ(console::ReadInteger(), 5555555);
  EXPECT_EQ(console::ReadInteger(), 3);
  EXPECT_EQ(console::ReadInteger(), 12) << "the digits after it are an earlier request's";
}

TEST_F(Streams, LongLineSpansReadRequests) {
  fake::os.reads = {{"3" + std::string(300, ' ') + "99\n4\n"}};
  EXPECT_EQ(console::ReadInteger(), 3);
  EXPECT_EQ(fake::os.read_requests, 3);  // 128 + 128 + the rest of the line
  EXPECT_EQ(console::ReadInteger(), 4);
}

// Once a request has found the end, or the end-of-file mark, reading makes no
// more: every later number reads as 0 and the final wait returns at once.
TEST_F(Streams, EndOfInputStopsReadRequests) {
  const struct {
    const char* name;
    std::deque<fake::ReadStep> reads;
    std::vector<std::int32_t> numbers;
    int read_requests;
  } cases[] = {
      {"no input", {}, {0, 0}, 1},
      // The mark ends the input; the bytes after it and the next request's
      // are never read.
      {"the end-of-file mark", {{"1\n\x1A" "2\n"}, {"3\n"}}, {1, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unit::Reset();
    fake::os.reads = c.reads;
    for (const std::int32_t expected : c.numbers) {
      EXPECT_EQ(console::ReadInteger(), expected);
    }
    console::WaitForEnter();
    EXPECT_EQ(fake::os.read_requests, c.read_requests);
  }
}

TEST_F(Streams, FailedReadIsEndOfInputUntilTheNextRequest) {
  // The failed request yields end of input; the line skip asks again and
  // consumes the next line before the check ends the operation.
  fake::os.reads = {{"", 5}, {"8\n"}, {"9\n"}};
  try {
    console::ReadInteger();
    FAIL() << "no failure raised";
  } catch (const unit::Raised& failure) {
    EXPECT_EQ(failure.code, 5);
    EXPECT_EQ(failure.message, "I/O error 5");  // errno numbers have no table texts
  }
  EXPECT_EQ(console::ReadInteger(), 9);
}

// A token cut by the end of a request reads as the bytes it has, whatever
// the next request brings: the rest of the token, a failure, or nothing.
// After the failure the line skip asks again, as above.
TEST_F(Streams, TokenCutByARequestEnd) {
  const std::string lead = std::string(122, ' ') + "-123";  // a request of 126 bytes
  const struct {
    const char* name;
    std::deque<fake::ReadStep> reads;
    std::int32_t value;  // or 0 where the read fails
    std::int32_t error;
    std::int32_t next;   // the number after it
  } cases[] = {
      {"the rest follows", {{lead}, {"45\n7\n"}}, -12345, 0, 7},
      {"a blank follows", {{lead}, {" 9\n7\n"}}, -123, 0, 7},
      {"the next request fails", {{lead}, {"", 5}, {"45\n"}, {"7\n"}}, 0, 5, 7},
      {"the input ends", {{lead}}, -123, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unit::Reset();
    fake::os.reads = c.reads;
    if (c.error == 0) {
      EXPECT_EQ(console::ReadInteger(), c.value);
    } else {
      try {
        console::ReadInteger();
        ADD_FAILURE() << "no failure raised";
      } catch (const unit::Raised& failure) {
        EXPECT_EQ(failure.code, c.error);
      }
    }
    EXPECT_EQ(console::ReadInteger(), c.next);
  }
}

// The reading rules taken a byte at a time, as the words and the joining of
// a cut token must read too: the requests of a script, each failing or
// delivering what it holds, a byte given back only just after its take.
class ByteAtATimeInput {
 public:
  explicit ByteAtATimeInput(std::deque<fake::ReadStep> steps) : steps_(std::move(steps)) {}

  struct Read {
    std::int32_t value;
    std::int32_t code;  // recorded by the read, 0 where none
    int requests;       // made so far
    bool operator==(const Read&) const = default;
  };

  Read ReadInteger() {
    int byte = Take();
    while (byte != kEnd && byte <= ' ') byte = Take();
    std::int32_t value = 0;
    if (byte != kEnd) {
      std::string token(1, static_cast<char>(byte));
      while (token.size() < console::kMaxTokenSize) {
        byte = Take();
        if (byte == kEnd) break;
        if (byte <= ' ') {
          --next_;
          break;
        }
        token += static_cast<char>(byte);
      }
      const auto converted = console::ConvertToken(
          reinterpret_cast<const unsigned char*>(token.data()), token.size());
      if (converted) value = *converted;
      if (!converted) code_ = console::kInvalidNumber;
    }
    for (;;) {  // the rest of the line
      byte = Take();
      if (byte == kEnd || byte == '\n') break;
      if (byte != '\r') continue;
      byte = Take();
      if (byte == kEnd || byte == '\n') break;
      --next_;
    }
    const Read read{value, code_, requests_};
    code_ = 0;
    return read;
  }

 private:
  static constexpr int kEnd = -1;

  int Take() {
    if (next_ == held_.size()) {
      if (ended_) return kEnd;
      ++requests_;
      held_.clear();
      next_ = 0;
      if (steps_.empty()) {
        ended_ = true;
        return kEnd;
      }
      const fake::ReadStep step = steps_.front();
      steps_.pop_front();
      if (step.error != 0) {
        code_ = step.error;
        return kEnd;
      }
      held_ = step.bytes;
    }
    if (held_[next_] == '\x1A') {
      ended_ = true;
      return kEnd;
    }
    return static_cast<unsigned char>(held_[next_++]);
  }

  std::deque<fake::ReadStep> steps_;
  std::string held_;
  std::size_t next_ = 0;
  bool ended_ = false;
  std::int32_t code_ = 0;
  int requests_ = 0;
};

// Reads of 1 to 7 bytes, as a pipe or a terminal may deliver them, each
// request failing in turn, over every token form cut at each of its bytes:
// the values, the failure recorded and the requests made are those of the
// rules read a byte at a time. A token cut by a request's end that then fails
// is the bytes before it.
TEST_F(Streams, TokensCutByShortReadsReadAsAByteAtATime) {
  for (const support::TokenForm& form : support::kTokenForms) {
    for (std::size_t size = 1; size <= 7; ++size) {
      for (std::size_t lead = 0; lead < size; ++lead) {
        const std::string input =
            std::string(lead, ' ') + "1\n" + std::string(form.token) + "\n7\n";
        std::deque<fake::ReadStep> requests;
        for (std::size_t at = 0; at < input.size(); at += size) {
          requests.push_back({input.substr(at, size)});
        }
        for (std::size_t failing = 1; failing <= requests.size() + 1; ++failing) {
          SCOPED_TRACE("\"" + support::Escaped(input) + "\" in reads of " +
                       std::to_string(size) + ", read " + std::to_string(failing) +
                       " failing");
          std::deque<fake::ReadStep> script = requests;
          script.insert(script.begin() + static_cast<std::ptrdiff_t>(failing - 1), {"", 5});
          ByteAtATimeInput model(script);
          unit::Reset();
          fake::os.reads = script;
          for (int number = 0; number < 4; ++number) {
            const ByteAtATimeInput::Read want = model.ReadInteger();
            ByteAtATimeInput::Read got{};
            try {
              got.value = console::ReadInteger();
            } catch (const unit::Raised& failure) {
              got.code = failure.code;
            }
            got.requests = fake::os.read_requests;
            if (got.code != 0) got.value = want.value;  // no value where it fails
            ASSERT_EQ(got, want) << "number " << number + 1 << ": value " << got.value
                                 << ", code " << got.code << ", requests " << got.requests
                                 << " against " << want.value << ", " << want.code
                                 << ", " << want.requests;
            if (got.code != 0) break;
          }
        }
      }
    }
  }
}

TEST_F(Streams, UnavailableInputRecords104) {
  fake::os.input_available = false;
  try {
    console::ReadInteger();
    FAIL() << "no failure raised";
  } catch (const unit::Raised& failure) {
    EXPECT_EQ(failure.class_name, "EInOutError");
    EXPECT_EQ(failure.code, 104);
    EXPECT_EQ(failure.message, "I/O error 104");
  }
  EXPECT_EQ(fake::os.read_requests, 0);
}

}  // namespace
