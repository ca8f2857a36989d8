#include "console/recorded_code.h"

#include "platform/platform.h"

namespace console {

failures::IoCode detail::recorded;

using detail::recorded;

// The program's own codes are those the I/O message table was made for.
void RecordOwnCode(std::int32_t code) noexcept { recorded = {code, true}; }

// A request that moved nothing has no error number of the OS's: it is the
// program's own 101, "Disk full" on every platform, for the output took no
// more.
void RecordOsError(std::int32_t error) noexcept {
  if (error == platform::kNothingWritten) {
    RecordOwnCode(kDiskFull);
    return;
  }
  recorded = {error, platform::ErrorNumbersHaveTableTexts()};
}

failures::IoCode TakeRecordedCode() noexcept {
  const failures::IoCode code = recorded;
  recorded = {};
  return code;
}

}  // namespace console
