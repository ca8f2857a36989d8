#include "driver/run.h"

#include <cstdint>

#include "console/messages.h"
#include "console/operations.h"
#include "driver/report.h"
#include "exercises/array.h"
#include "exercises/fill.h"
#include "exercises/rearrange.h"
#include "exercises/reports.h"
#include "failures/failures.h"
#include "platform/platform.h"

namespace driver {
namespace {

// The top level of the program: reports `failure` and ends the run with
// status 1. The stages it was raised in are abandoned, not unwound: their
// temporary texts live in their own frames and need no release.
[[noreturn]] void EndWithReport(const failures::Exception& failure,
                                const void* address) noexcept {
  ReportFailure(failure, address);
  EndRun(1);
}

}  // namespace

void Run() {
  using namespace console;
  using namespace exercises;

  WritePrompt(ToConsoleText(kDimensionPrompt));
  std::int32_t Dimension = ReadInteger();
  mas Elements = CreateArray(Dimension);

  FillArray(Elements.get(), Dimension);
  WriteLabelled(ToConsoleText(kSumLabel),
                SumOfElements(Elements.get(), Dimension));
  ReportMaximum(Elements.get(), Dimension);
  ReportMinimum(Elements.get(), Dimension);
  ReportOrder(Elements.get(), Dimension);
  SortAscending(Elements.get(), Dimension);
  SortDescending(Elements.get(), Dimension);
  DeleteElement(Elements.get(), Dimension);

  Elements.reset();
  WaitForEnter();
  WriteHeldOutput();
}

void RunProgram() noexcept {
  platform::StartUp();
  failures::InstallTopLevel(&EndWithReport);
  Run();
  EndRun(0);
}

}  // namespace driver
