/*
 * Puts the console streams and the in-memory OS back to a starting state, and turns raised
 * failures into thrown unit::Raised objects.
 */
#include "tests/unit/fixture.h"

#include "console/input.h"
#include "console/output.h"
#include "console/recorded_code.h"
#include "failures/failures.h"

namespace unit {
namespace {

[[noreturn]] void ThrowRaised(const failures::Exception& failure,
                              const void* address) {
  const auto* io = dynamic_cast<const failures::EInOutError*>(&failure);
  throw Raised{failure.ClassName(), std::string(failure.Message()),
               io != nullptr ? io->Code() : 0, address};
}

}  // namespace

void Reset() {
  // Close before replacing the OS, or held output could land in the new one.
  console::CloseOutputIgnoringFailure();
  console::CloseInput();
  console::TakeRecordedCode();
  failures::InstallTopLevel(&ThrowRaised);
  fake::os = fake::Os{};
}

}  // namespace unit
