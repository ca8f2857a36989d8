#include "driver/failures.h"

#include <cstring>

#include "console/number.h"
#include "console/streams.h"
#include "platform/platform.h"

namespace driver {
namespace {

// Made before the run starts, so that running out of memory is reported
// without asking for any. The runtime copies a thrown object into storage of
// its own, which it keeps in reserve for when the heap is exhausted.
constinit const EOutOfMemory out_of_memory;

constexpr std::size_t kReportRoom = 1024;

struct IoMessageRow {
  std::int32_t code;
  std::string_view text;
};

constexpr IoMessageRow kIoMessages[] = {
    {2, "File not found"},          {3, "Invalid filename"},
    {4, "Too many open files"},     {5, "File access denied"},
    {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

struct MessageText {
  char text[32];
  std::size_t size;
  operator std::string_view() const noexcept { return {text, size}; }
};

MessageText IoMessage(std::int32_t code) noexcept {
  MessageText message{};
  for (const IoMessageRow& row : kIoMessages) {
    if (row.code == code) {
      std::memcpy(message.text, row.text.data(), row.text.size());
      message.size = row.text.size();
      return message;
    }
  }
  constexpr std::string_view kOther = "I/O error ";
  std::memcpy(message.text, kOther.data(), kOther.size());
  message.size = kOther.size() +
                 console::FormatDecimal(code, message.text + kOther.size());
  return message;
}

// A report is built in one fixed buffer; every piece of it has a known bound,
// and the buffer has room for the longest.
class ReportText {
 public:
  void Add(std::string_view piece) noexcept {
    const std::size_t room = kReportRoom - size_;
    const std::size_t count = piece.size() < room ? piece.size() : room;
    std::memcpy(text_ + size_, piece.data(), count);
    size_ += count;
  }
  char* Data() noexcept { return text_; }
  std::size_t Size() const noexcept { return size_; }

 private:
  char text_[kReportRoom];
  std::size_t size_ = 0;
};

void AddHex(ReportText& report, std::uint32_t value) noexcept {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char hex[8];
  for (int i = 7; i >= 0; --i, value >>= 4) hex[i] = kDigits[value & 0xF];
  report.Add({hex, sizeof hex});
}

// Throws a copy of `failure` that carries the failure address.
template <typename Failure>
[[noreturn]] void Raise(Failure failure, const void* address) {
  failure.SetAddress(address);
  throw failure;
}

}  // namespace

EInOutError::EInOutError(std::int32_t code) noexcept
    : Exception(IoMessage(code)), code_(code) {}

void SignalFailure(FailureKind kind, const void* address) {
  switch (kind) {
    case FailureKind::kInOut:
      Raise(EInOutError(console::TakeRecordedCode()), address);
    case FailureKind::kOutOfMemory:
      Raise(out_of_memory, address);
    case FailureKind::kRangeCheck:
      Raise(ERangeError(), address);
  }
  __builtin_unreachable();
}

void ReportFailure(const Exception& failure) noexcept {
  // The dialogue so far leaves first, so that on a shared console the report
  // follows it. Should that write fail, the report still names the failure
  // that ended the run.
  console::SendHeldOutput();

  const platform::CodeLocation location =
      platform::LocateCode(failure.Address());
  ReportText report;
  report.Add("Exception ");
  report.Add(failure.ClassName());
  report.Add(" in module ");
  report.Add(location.module_name);
  report.Add(" at ");
  AddHex(report, location.offset);
  report.Add(".\r\n");
  const std::string_view message = failure.Message();
  report.Add(message);
  if (!message.empty() && message.back() != '.') report.Add(".");
  report.Add("\r\n");

  platform::ConvertToOem(report.Data(), report.Size());
  platform::WriteStandardError(report.Data(), report.Size());
  platform::WriteStandardError("\r\n", 2);
}

void EndRun(int status) noexcept {
  console::CloseStreams();
  platform::ExitProcess(status);
}

}  // namespace driver
