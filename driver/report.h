#pragma once
/// The two endings of a run: the report of a failure on standard error, and
/// the shutdown that both endings share.

#include "failures/failures.h"

namespace driver {

/// Sends the output still held, then writes the report of `failure` at
/// `address` to standard error: "Exception <class> in module <name> at
/// <offset>." and the message, each line ending in CR LF, and one more CR LF.
/// Builds it in a fixed buffer; takes no heap memory.
void ReportFailure(const failures::Exception& failure,
                   const void* address) noexcept;

/// The shutdown shared by both endings: failures are no longer taken, the
/// output still held is sent, and the process ends with `status`.
[[noreturn]] void EndRun(int status) noexcept;

}  // namespace driver
