#include "exercises/reports.h"

#include <algorithm>

#include "console/messages.h"
#include "console/operations.h"

namespace exercises {
namespace {

// Index of the first element that `pick` keeps from every other: the value
// in a pass the compiler makes many elements wide, then its first place.
// Against one pass keeping the place: saves 5.8 % generated, 1.4 % typed at 10^6
// (bench/run.sh --devices, 492553e).
template <typename Pick>
std::int32_t FindExtreme(const std::int32_t* elements, std::int32_t count, Pick pick) {
  std::int32_t extreme = elements[0];
  for (std::int32_t i = 1; i < count; ++i) extreme = pick(extreme, elements[i]);
  return static_cast<std::int32_t>(std::find(elements, elements + count, extreme) - elements);
}

// The extreme that `pick` keeps and its 1-based position, under their labels;
// nothing where there is no element.
template <std::size_t kLabel, std::size_t kPositionLabel, typename Pick>
void ReportExtreme(const std::int32_t* elements, std::int32_t count,
                   const console::Message<kLabel>& label,
                   const console::Message<kPositionLabel>& position_label, Pick pick) {
  if (count < 1) return;
  const std::int32_t position = FindExtreme(elements, count, pick);
  console::WriteLabelled(console::ToConsoleText(label), elements[position]);
  console::WriteLabelled(console::ToConsoleText(position_label), position + 1);
}

// Whether every adjacent pair satisfies `in_order`; the scan stops at the
// first pair that does not.
template <typename InOrder>
bool EveryPair(const std::int32_t* elements, std::int32_t count,
               InOrder in_order) {
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    if (!in_order(elements[i], elements[i + 1])) return false;
  }
  return true;
}

}  // namespace

// Called from three stages, with one call of WriteLabelledEach for all of
// them: inlined into each, it would copy that call (failures/call_site.h). It
// stays one function because its callers are in other files and the program
// is not linked as one unit.
void PrintArray(const std::int32_t* elements, std::int32_t count) {
  console::WriteLabelledEach(console::ToConsoleText(console::kListingLabel),
                             elements, count);
}

std::int32_t SumOfElements(const std::int32_t* elements, std::int32_t count) {
  std::uint32_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    sum += static_cast<std::uint32_t>(elements[i]);
  }
  return static_cast<std::int32_t>(sum);
}

void ReportMaximum(const std::int32_t* elements, std::int32_t count) {
  ReportExtreme(elements, count, console::kMaximumLabel, console::kMaximumPositionLabel,
                [](std::int32_t a, std::int32_t b) { return std::max(a, b); });
}

void ReportMinimum(const std::int32_t* elements, std::int32_t count) {
  ReportExtreme(elements, count, console::kMinimumLabel, console::kMinimumPositionLabel,
                [](std::int32_t a, std::int32_t b) { return std::min(a, b); });
}

void ReportOrder(const std::int32_t* elements, std::int32_t count) {
  using namespace console;
  if (count < 2) return;
  const bool ascending = EveryPair(
      elements, count, [](std::int32_t a, std::int32_t b) { return a < b; });
  const bool descending = EveryPair(
      elements, count, [](std::int32_t a, std::int32_t b) { return a > b; });
  if (ascending) {
    WriteCaption(ToConsoleText(kAscendingVerdict));
  } else if (descending) {
    WriteCaption(ToConsoleText(kDescendingVerdict));
  } else {
    WriteCaption(ToConsoleText(kUnorderedVerdict));
  }
}

}  // namespace exercises
