#include "driver/run.h"

#include <cstdint>

#include "console/messages.h"
#include "console/operations.h"
#include "driver/failures.h"
#include "exercises/array.h"
#include "exercises/fill.h"
#include "exercises/rearrange.h"
#include "exercises/reports.h"
#include "platform/platform.h"

namespace driver {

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
}

void RunProgram() noexcept {
  platform::StartUp();
  try {
    Run();
  } catch (const Exception& failure) {
    ReportFailure(failure);
    EndRun(1);
  }
  EndRun(0);
}

}  // namespace driver
