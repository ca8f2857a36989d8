#pragma once
/// The error code that both standard streams record and that every console
/// operation checks once, at its end: 0 while nothing has failed. A failing
/// step stores its code and so replaces any earlier one.

#include <cstdint>

#include "failures/failures.h"

namespace console {

/// Codes of the program's own, beside the OS's error numbers.
inline constexpr std::int32_t kInputUnavailable = 104;
inline constexpr std::int32_t kOutputUnavailable = 105;
inline constexpr std::int32_t kInvalidNumber = 106;
/// A write request that moved nothing: "Disk full" in the message table.
inline constexpr std::int32_t kDiskFull = 101;

/// Stores one of the program's own codes.
void RecordOwnCode(std::int32_t code) noexcept;
/// Stores the OS's error number of a failed read or write request.
void RecordOsError(std::int32_t error) noexcept;

namespace detail {
extern failures::IoCode recorded;  // kept by recorded_code.cpp
}  // namespace detail

/// Whether a code is stored. Every operation asks, at its end.
inline bool CodeRecorded() noexcept { return detail::recorded.number != 0; }

/// Returns the stored code, with whether the I/O message table speaks of it,
/// and sets it back to 0.
failures::IoCode TakeRecordedCode() noexcept;

}  // namespace console
