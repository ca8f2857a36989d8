#pragma once
/// Where a failure is placed in the program. A failure is reported at the
/// code address just after the call in which it was detected: the return
/// point of an operation's call in its caller. For that address to name one
/// call of the source, the function that detects the failure and the function
/// that calls it must each exist once in the program file:
///
///  - ARRAYS_SINGLE_COPY marks such a function. It is never inlined, cloned
///    or merged with a look-alike, so each of its calls in the source is one
///    call instruction with one return point, and two calls of the source
///    never share one.
///  - ARRAYS_RETURN_POINT(), used in a function so marked, is the return point
///    of the call that is running it.
///
/// tests/call_sites.sh reads the built program back and checks that every
/// such call of the source is one call instruction.

#if defined(__clang__)
#define ARRAYS_SINGLE_COPY [[gnu::noinline]]
#else
#define ARRAYS_SINGLE_COPY [[gnu::noipa]]
#endif

#define ARRAYS_RETURN_POINT() (__builtin_return_address(0))
