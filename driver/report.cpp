#include "driver/report.h"

#include <cstring>

#include "console/input.h"
#include "console/output.h"
#include "platform/platform.h"

namespace driver {
namespace {

constexpr std::size_t kReportRoom = 1024;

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
  void AddHex(std::uint32_t value) noexcept {
    constexpr char kDigits[] = "0123456789ABCDEF";
    char hex[8];
    for (int i = 7; i >= 0; --i, value >>= 4) hex[i] = kDigits[value & 0xF];
    Add({hex, sizeof hex});
  }
  char* Data() noexcept { return text_; }
  std::size_t Size() const noexcept { return size_; }

 private:
  char text_[kReportRoom];
  std::size_t size_ = 0;
};

}  // namespace

void ReportFailure(const failures::Exception& failure,
                   const void* address) noexcept {
  // The dialogue so far leaves first, so that on a shared console the report
  // follows it. Should that write fail, the report still names the failure
  // that ended the run.
  console::SendHeldOutput();

  const platform::CodeLocation location = platform::LocateCode(address);
  ReportText report;
  report.Add("Exception ");
  report.Add(failure.ClassName());
  report.Add(" in module ");
  report.Add(location.module_name);
  report.Add(" at ");
  report.AddHex(location.offset);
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
  failures::InstallTopLevel(nullptr);
  console::CloseOutput();
  console::CloseInput();
  platform::ExitProcess(status);
}

}  // namespace driver
