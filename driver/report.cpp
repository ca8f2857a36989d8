#include "driver/report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/input.h"
#include "console/output.h"
#include "platform/platform.h"

namespace driver {

constexpr std::size_t kReportRoom = 1024;

void ReportFailure(const failures::Exception& failure,
                   const void* address) noexcept {
  // The dialogue so far leaves first, so that on a shared console the report
  // follows it. Should that write fail, the report still names the failure
  // that ended the run.
  console::SendHeldStoringFailure();

  // One fixed buffer: every piece has a known bound, and it has room for the
  // longest report.
  char report[kReportRoom];
  std::size_t size = 0;
  const auto add = [&](std::string_view piece) {
    const std::size_t count = std::min(piece.size(), kReportRoom - size);
    std::memcpy(report + size, piece.data(), count);
    size += count;
  };
  const platform::CodeLocation location = platform::LocateCode(address);
  char offset[8];
  for (int i = 7, rest = 0; i >= 0; --i, rest += 4) {
    offset[i] = "0123456789ABCDEF"[(location.offset >> rest) & 0xF];
  }
  add("Exception ");
  add(failure.ClassName());
  add(" in module ");
  add(location.module_name);
  add(" at ");
  add({offset, sizeof offset});
  add(".\r\n");
  const std::string_view message = failure.Message();
  add(message);
  if (!message.empty() && message.back() != '.') add(".");
  add("\r\n");

  platform::ConvertToOem(report, size);
  platform::WriteStandardError(report, size);
  platform::WriteStandardError("\r\n", 2);
}

void EndRun(int status) noexcept {
  failures::InstallTopLevel(nullptr);
  console::CloseOutputIgnoringFailure();
  console::CloseInput();
  platform::ExitProcess(status);
}

}  // namespace driver
