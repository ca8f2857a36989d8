#include "expected.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <stdexcept>

#include "profile.h"

namespace e2e {
namespace {

std::string Convert(const char* to, const char* from, std::string_view bytes) {
  iconv_t codec = iconv_open(to, from);
  if (codec == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv_open failed");
  }
  std::string result(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  const std::size_t done = iconv(codec, &in, &in_left, &out, &out_left);
  iconv_close(codec);
  if (done == static_cast<std::size_t>(-1)) {
    throw std::runtime_error("iconv cannot convert \"" + std::string(bytes) +
                             "\" from " + from + " to " + to);
  }
  result.resize(result.size() - out_left);
  return result;
}

// Code page 866 back to readable UTF-8, with CR and LF shown.
std::string Show(std::string_view bytes) {
  std::string shown;
  for (const char c : Convert("UTF-8", "CP866", bytes)) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n\n";
    } else if (static_cast<unsigned char>(c) < 32) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[(c >> 4) & 15];
      shown += kHex[c & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string Cp866(std::string_view utf8) {
  static std::map<std::string, std::string, std::less<>> cache;
  auto found = cache.find(utf8);
  if (found == cache.end()) {
    found = cache.emplace(std::string(utf8), Convert("CP866", "UTF-8", utf8)).first;
  }
  return found->second;
}

std::string Decimal(std::int32_t value) { return std::to_string(value); }

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string input;
  for (const std::string_view line : lines) {
    input.append(line);
    input += '\n';
  }
  return input;
}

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

Dialogue& Dialogue::Listing(const std::vector<std::int32_t>& values) {
  for (const std::int32_t value : values) Labelled(text::kListing, value);
  return *this;
}

Dialogue ExpectedRun(std::vector<std::int32_t> values, bool typed,
                     std::optional<std::int32_t> position) {
  Dialogue dialogue;
  dialogue.DimensionPrompt().MethodPrompt();
  if (typed) {
    dialogue.TypedElements(values.size());
  } else {
    dialogue.GeneratedElements(values);
  }
  std::uint32_t sum = 0;
  for (const std::int32_t value : values) sum += static_cast<std::uint32_t>(value);
  dialogue.Sum(static_cast<std::int32_t>(sum));
  if (!values.empty()) {
    const auto max = std::max_element(values.begin(), values.end());
    const auto min = std::min_element(values.begin(), values.end());
    dialogue.Maximum(*max, static_cast<std::int32_t>(max - values.begin()) + 1);
    dialogue.Minimum(*min, static_cast<std::int32_t>(min - values.begin()) + 1);
  }
  if (values.size() >= 2) {
    if (std::adjacent_find(values.begin(), values.end(),
                           std::greater_equal<>()) == values.end()) {
      dialogue.Verdict(Order::kAscending);
    } else if (std::adjacent_find(values.begin(), values.end(),
                                  std::less_equal<>()) == values.end()) {
      dialogue.Verdict(Order::kDescending);
    } else {
      dialogue.Verdict(Order::kUnordered);
    }
  }
  std::sort(values.begin(), values.end());
  dialogue.Listing(values);
  std::reverse(values.begin(), values.end());
  dialogue.Listing(values);
  dialogue.DeletionPrompt();
  if (!position) return dialogue;
  const auto first = static_cast<std::int32_t>(static_cast<std::uint32_t>(*position) - 1u);
  if (!values.empty() && first < static_cast<std::int64_t>(values.size())) {
    values.erase(values.begin() + std::max(first, 0));
  } else if (!values.empty()) {
    values.pop_back();
  }
  dialogue.Listing(values);
  return dialogue;
}

testing::AssertionResult SameBytes(const char* actual_expr,
                                   const char* expected_expr,
                                   std::string_view actual,
                                   std::string_view expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const auto mismatch = std::mismatch(actual.begin(), actual.end(),
                                      expected.begin(), expected.end());
  const std::size_t at = static_cast<std::size_t>(mismatch.first - actual.begin());
  const std::size_t from = at > 240 ? at - 240 : 0;
  const auto window = [&](std::string_view bytes) {
    return (from > 0 ? "..." : "") + Show(bytes.substr(from, at - from + 240)) +
           (at + 240 < bytes.size() ? "..." : "");
  };
  return testing::AssertionFailure()
         << actual_expr << " differs from " << expected_expr << " at byte " << at
         << " (sizes " << actual.size() << " and " << expected.size() << ")\n"
         << "--- actual, from byte " << from << ":\n" << window(actual)
         << "\n--- expected, from byte " << from << ":\n" << window(expected);
}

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
  const std::string head =
      "Exception " + std::string(class_name) + " in module " + name + " at ";
  const std::string tail = ".\r\n" + std::string(message) + "\r\n\r\n";
  const std::string& err = run.err;
  const bool form = err.size() == head.size() + 8 + tail.size() &&
                    err.compare(0, head.size(), head) == 0 &&
                    std::all_of(err.begin() + static_cast<long>(head.size()),
                                err.begin() + static_cast<long>(head.size() + 8),
                                IsUpperHex) &&
                    err.compare(head.size() + 8, tail.size(), tail) == 0;
  if (form && run.exit_code == 1 && run.signal == 0 && !run.timed_out) {
    if (address != nullptr) *address = err.substr(head.size(), 8);
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "expected status 1 and the report \"" << head << "XXXXXXXX"
         << ".\\r\\n" << message << "\\r\\n\\r\\n\"; " << run.Describe();
}

void ProgramTest::SetUp() {
  ASSERT_FALSE(TheTarget().command.empty())
      << "no program given: arrays_e2e [--profile=posix|wine] -- PROGRAM [WORDS...]";
}

std::string IoErrorMessage(int code) { return "I/O error " + std::to_string(code) + "."; }

}  // namespace e2e
