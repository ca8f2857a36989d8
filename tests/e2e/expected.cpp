#include "expected.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <numeric>
#include <utility>

#include "profile.h"

namespace e2e {

Child StartProgram(RunOptions options) {
  if (options.command.empty()) options.command = TheTarget().command;
  return Child(options);
}

namespace {

// A run that shows that the program never got going: it ended by itself,
// wrote nothing to either stream, and took not one byte of the input it was
// given, where the program's first step is a read request for the answer to
// its first prompt. That is the loader's failure (wine's start under load,
// its server, its prefix), never a run of the program. A run that took any
// input, or wrote anything, or was given none, is the program's, whatever
// it shows.
bool NeverStarted(const RunOptions& options, const RunResult& run) {
  return !options.input.empty() && run.input_taken == 0 && run.signal == 0 &&
         !run.timed_out && run.out.empty() && run.err.empty();
}

// Under a loader that makes its own console for a terminal (wine), a run on
// a pseudo-terminal whose console the loader did not get ready: before its
// first read request the program found no usable standard output (its code
// 105) and said so, where the test gave it a working terminal.
bool GotNoConsole(const RunOptions& options, const RunResult& run) {
  const Profile& profile = *TheTarget().profile;
  return !profile.process_is_the_program && options.stdout_kind == Stdout::kPty &&
         !options.input.empty() && run.input_taken == 0 && run.exit_code == 1 &&
         run.out.empty() && run.err.find(IoErrorMessage(105)) != std::string::npos;
}

// Why the loader, not the program, failed this run, or "".
std::string LoaderFailure(const RunOptions& options, const RunResult& run) {
  if (NeverStarted(options, run)) {
    return "the program did not start: it ended without taking any of its "
           "input or writing anything";
  }
  if (GotNoConsole(options, run)) {
    return "the loader's console was not ready: the program found no usable "
           "standard output on the terminal it was given, before its first read";
  }
  return "";
}

}  // namespace

RunResult RunProgram(RunOptions options) {
  RunResult run = StartProgram(options).Finish();
  const std::string first = LoaderFailure(options, run);
  if (first.empty()) return run;
  // Said where the suite's log shows it, and where tests/wine-leg.sh counts
  // it: the same start asked once more.
  std::cout << kNoStartMark << " " << first << " (" << run.Describe()
            << "); starting it once more" << std::endl;
  run = StartProgram(options).Finish();
  const std::string second = LoaderFailure(options, run);
  if (!second.empty()) {
    ADD_FAILURE() << kNoStartMark << " framework failure, not the program's, twice "
                  << "running: " << second << " (" << run.Describe() << ")";
  }
  return run;
}

std::string Decimal(std::int32_t value) { return std::to_string(value); }

void Dialogue::Add(std::string piece) {
  sizes_.push_back(piece.size());
  bytes_ += piece;
}

Dialogue& Dialogue::Prompt(std::string_view utf8) {
  Add(Cp866(utf8));
  return *this;
}

Dialogue& Dialogue::Labelled(std::string_view utf8, std::int32_t value) {
  Add(Cp866(utf8) + Decimal(value) + "\r\n");
  return *this;
}

Dialogue& Dialogue::Caption(std::string_view utf8) {
  Add(Cp866(utf8) + "\r\n");
  return *this;
}

Dialogue& Dialogue::TypedElements(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) Prompt(text::kElement);
  return *this;
}

Dialogue& Dialogue::GeneratedElements(const std::vector<std::int32_t>& values) {
  for (const std::int32_t value : values) Labelled(text::kElement, value);
  return *this;
}

Dialogue& Dialogue::Maximum(std::int32_t value, std::int32_t position) {
  return Labelled(text::kMaximum, value).Labelled(text::kPosition, position);
}

Dialogue& Dialogue::Minimum(std::int32_t value, std::int32_t position) {
  return Labelled(text::kMinimum, value).Labelled(text::kPosition, position);
}

Dialogue& Dialogue::Verdict(Order order) {
  switch (order) {
    case Order::kAscending: return Caption(text::kAscending);
    case Order::kDescending: return Caption(text::kDescending);
    case Order::kUnordered: return Caption(text::kUnordered);
  }
  return *this;
}

Dialogue& Dialogue::Listing(std::span<const std::int32_t> values) {
  for (const std::int32_t value : values) Labelled(text::kListing, value);
  return *this;
}

namespace {

// The sum of the values as a 32-bit integer: their sum in 64 bits, taken
// modulo 2^32 into the range of int32_t.
std::int32_t WrappedSum(const std::vector<std::int32_t>& values) {
  constexpr std::int64_t kModulus = std::int64_t{1} << 32;
  const std::int64_t total =
      std::accumulate(values.begin(), values.end(), std::int64_t{0});
  std::int64_t wrapped = (total % kModulus + kModulus) % kModulus;
  if (wrapped > INT32_MAX) wrapped -= kModulus;
  return static_cast<std::int32_t>(wrapped);
}

// Strictly in `order`: sorted by it, and no two neighbours equal.
template <typename Order>
bool StrictlyOrdered(const std::vector<std::int32_t>& values, Order order) {
  return std::ranges::is_sorted(values, order) &&
         std::ranges::adjacent_find(values) == values.end();
}

// The listing after the deletion, by the rules of README.md ("Dimensions 0
// and 1"): a position from 1 to the count deletes that element; one below 1
// deletes the first, except the most negative one; that one and a position
// past the count delete nothing, and the listing drops the last element.
std::vector<std::int32_t> AfterDeletion(std::vector<std::int32_t> listing,
                                        std::int32_t position) {
  if (listing.empty()) return listing;
  const auto count = static_cast<std::int64_t>(listing.size());
  if (position >= 1 && position <= count) {
    listing.erase(listing.begin() + (position - 1));
  } else if (position < 1 && position != INT32_MIN) {
    listing.erase(listing.begin());
  } else {
    listing.pop_back();
  }
  return listing;
}

}  // namespace

Dialogue ExpectedRun(std::vector<std::int32_t> values, bool typed,
                     std::optional<std::int32_t> position) {
  Dialogue dialogue;
  dialogue.DimensionPrompt().MethodPrompt();
  if (typed) {
    dialogue.TypedElements(values.size());
  } else {
    dialogue.GeneratedElements(values);
  }
  dialogue.Sum(WrappedSum(values));
  if (!values.empty()) {
    // The first of the largest and of the smallest, counted from 1.
    const auto max = std::ranges::max_element(values);
    const auto min = std::ranges::min_element(values);
    dialogue.Maximum(*max, static_cast<std::int32_t>(max - values.begin()) + 1);
    dialogue.Minimum(*min, static_cast<std::int32_t>(min - values.begin()) + 1);
  }
  if (values.size() >= 2) {
    if (StrictlyOrdered(values, std::less<>())) {
      dialogue.Verdict(Order::kAscending);
    } else if (StrictlyOrdered(values, std::greater<>())) {
      dialogue.Verdict(Order::kDescending);
    } else {
      dialogue.Verdict(Order::kUnordered);
    }
  }
  std::vector<std::int32_t> ascending = values;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::int32_t> descending = values;
  std::sort(descending.begin(), descending.end(), std::greater<>());
  dialogue.Listing(ascending).Listing(descending).DeletionPrompt();
  if (position) dialogue.Listing(AfterDeletion(std::move(descending), *position));
  return dialogue;
}

Dialogue WorkedUpToDeletion() {
  return Dialogue()
      .DimensionPrompt()
      .MethodPrompt()
      .TypedElements(kWorked.elements.size())
      .Sum(kWorked.sum)
      .Maximum(kWorked.maximum, kWorked.maximum_position)
      .Minimum(kWorked.minimum, kWorked.minimum_position)
      .Verdict(Order::kUnordered)
      .Listing(kWorked.ascending)
      .Listing(kWorked.descending)
      .DeletionPrompt();
}

Dialogue Worked() { return WorkedUpToDeletion().Listing(kWorked.after_deletion); }

testing::AssertionResult Completed(const RunResult& run) {
  if (run.exit_code == 0 && run.signal == 0 && !run.timed_out && !run.overflowed &&
      run.err.empty()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "expected a completed run (status 0, empty stderr); " << run.Describe();
}

testing::AssertionResult Failed(const RunResult& run, std::string_view class_name,
                                std::string_view message, std::string* address,
                                const std::string* module) {
  const std::string name =
      module != nullptr ? *module : TheTarget().profile->module_name(ProgramFile());
  const std::optional<support::Report> report = support::ParseReport(run.err);
  if (report && report->class_name == class_name && report->module == name &&
      report->message == message && run.exit_code == 1 && run.signal == 0 &&
      !run.timed_out) {
    if (address != nullptr) *address = report->address;
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "expected status 1 and the report \""
         << support::Escaped(support::ReportText(class_name, name, message))
         << "\"; " << run.Describe();
}

void ProgramTest::SetUp() {
  ASSERT_FALSE(TheTarget().command.empty())
      << "no program given: arrays_e2e [--profile=posix|wine] -- PROGRAM [WORDS...]";
}

}  // namespace e2e
