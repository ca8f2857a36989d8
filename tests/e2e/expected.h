#pragma once
/// What the program is expected to write, built in the tests from Russian
/// text in UTF-8 and converted to code page 866 by glibc's iconv, an encoder
/// independent of the program's own. Also starting the program under test
/// and the checks of a run's outcome.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"
#include "tests/support/child.h"
#include "tests/support/code_page.h"
#include "tests/support/dialogue.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/report.h"

namespace e2e {

using support::Child;
using support::Cp866;
using support::IoErrorMessage;
using support::kInvalidNumber;
using support::kOutOfMemory;
using support::kRangeCheck;
using support::kWorked;
using support::Lines;
using support::NameOf;
using support::ReadWholeFile;
using support::RunOptions;
using support::RunResult;
using support::Stdin;
using support::Stdout;
using support::TempDir;

/// The program under test, started with `options` and their command, or the
/// program's when they name none. RunProgram runs it to its end; a run that
/// shows that the loader failed the program (it never started, or a loader's
/// console was not ready: see LoaderFailure) is started once more, with a
/// line beginning kNoStartMark on stdout, and where the second fails the
/// same way the case fails with that mark: a failure of the loader, not the
/// program, and never a pass.
inline constexpr std::string_view kNoStartMark = "[ NO START ]";
RunResult RunProgram(RunOptions options);
Child StartProgram(RunOptions options);

/// The messages, as the user is meant to read them (typos included).
namespace text {
inline constexpr std::string_view kDimension = "Укажите размерность массива ";
inline constexpr std::string_view kMethod =
    "Укажите способ ввода (1: С клавиатуры 2: Датчиком случайных чисел) ";
inline constexpr std::string_view kElement = "Элемент равен ";
inline constexpr std::string_view kSum = "сумма равна ";
inline constexpr std::string_view kMaximum = "максимальное ";
inline constexpr std::string_view kMinimum = "миниамльное ";
inline constexpr std::string_view kPosition = "его номер ";
inline constexpr std::string_view kAscending = "упор. по возрастанию";
inline constexpr std::string_view kDescending = "упор. по убыванию";
inline constexpr std::string_view kUnordered = "не упорядочен";
inline constexpr std::string_view kListing = "элемент массива равен ";
inline constexpr std::string_view kDeletion = "номер удаляемого ";
}  // namespace text

/// Decimal form of a value as the program writes it.
std::string Decimal(std::int32_t value);

enum class Order { kAscending, kDescending, kUnordered };

/// Expected standard output, one console operation at a time. Each operation
/// is recorded with its size, since on a terminal each is one write request.
class Dialogue {
 public:
  Dialogue& Prompt(std::string_view utf8);
  Dialogue& Labelled(std::string_view utf8, std::int32_t value);
  Dialogue& Caption(std::string_view utf8);

  Dialogue& DimensionPrompt() { return Prompt(text::kDimension); }
  Dialogue& MethodPrompt() { return Prompt(text::kMethod); }
  Dialogue& TypedElements(std::size_t count);
  Dialogue& GeneratedElements(const std::vector<std::int32_t>& values);
  Dialogue& Sum(std::int32_t sum) { return Labelled(text::kSum, sum); }
  Dialogue& Maximum(std::int32_t value, std::int32_t position);
  Dialogue& Minimum(std::int32_t value, std::int32_t position);
  Dialogue& Verdict(Order order);
  Dialogue& Listing(std::span<const std::int32_t> values);
  Dialogue& Listing(std::initializer_list<std::int32_t> values) {
    return Listing(std::span(values.begin(), values.size()));
  }
  Dialogue& DeletionPrompt() { return Caption(text::kDeletion); }

  const std::string& bytes() const { return bytes_; }
  const std::vector<std::size_t>& operation_sizes() const { return sizes_; }

 private:
  void Add(std::string piece);

  std::string bytes_;
  std::vector<std::size_t> sizes_;
};

/// The dialogue of a completed run, worked out here from the values by a
/// plain model of the rules (README.md): the reports, the two listings by
/// sorted copies, and the deletion at `position` of the descending one as an
/// erase by position. Positions below 1 act like 1, except -2147483648,
/// which, like a position past the count, deletes nothing and drops the last
/// element. Without a position the dialogue ends at the deletion prompt.
Dialogue ExpectedRun(std::vector<std::int32_t> values, bool typed,
                     std::optional<std::int32_t> position);

/// The worked example's dialogue (kWorked), spelled out from the values it
/// names rather than worked out: up to the deletion prompt, and whole.
Dialogue WorkedUpToDeletion();
Dialogue Worked();

/// A run that completed: exit status 0, nothing on stderr.
testing::AssertionResult Completed(const RunResult& run);

/// A run that ended with one failure report of `class_name` whose second line
/// is `message` (with its full stop), naming `module` (default: the program
/// file's module name), with exit status 1. Stores the 8 hex digits of the
/// address in `address` when given.
testing::AssertionResult Failed(const RunResult& run, std::string_view class_name,
                                std::string_view message,
                                std::string* address = nullptr,
                                const std::string* module = nullptr);

/// Base of every case: fails at once when no program was given.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override;
  static const Profile& profile() { return *TheTarget().profile; }
};

}  // namespace e2e
