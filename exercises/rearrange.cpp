#include "exercises/rearrange.h"

#include <algorithm>
#include <cstring>

#include "console/messages.h"
#include "console/operations.h"
#include "exercises/reports.h"
#include "exercises/sort.h"

namespace exercises {

// Integers that compare equal are indistinguishable, so any correct sort
// lists exactly what an exchange sort would.
void SortAscending(std::int32_t* elements, std::int32_t count) {
  SortIntegers(elements, count);
  PrintArray(elements, count);
}

void SortDescending(std::int32_t* elements, std::int32_t count) {
  // Against sorting again: saves 11.1 % typed, 21.4 % generated at 10^6
  // (bench/run.sh --devices, 492553e).
  // The run hands over the ascending result, which needs only reversing.
  if (!std::is_sorted(elements, elements + count)) {
    SortIntegers(elements, count);
  }
  std::reverse(elements, elements + count);
  PrintArray(elements, count);
}

void DeleteElement(std::int32_t* elements, std::int32_t& count) {
  console::WriteCaption(console::ToConsoleText(console::kDeletionPrompt));
  const std::int32_t position = console::ReadInteger();

  const auto first = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(position) - 1u);
  const std::int32_t from = std::max(first, std::int32_t{0});
  if (from < count - 1) {
    std::memmove(elements + from, elements + from + 1,
                 static_cast<std::size_t>(count - 1 - from) *
                     sizeof *elements);
  }
  count = count - 1;
  PrintArray(elements, count);
}

}  // namespace exercises
