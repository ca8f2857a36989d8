#pragma once
/// Where a failure is placed in the program. A failure is reported at the
/// code address just after the call in which it was detected: the return
/// point of the call of the function that detected it, in its caller. For
/// that address to name one call of the source, each such call must be one
/// call instruction of the program, and two calls of the source never one:
///
///  - ARRAYS_SINGLE_COPY marks a function that reads its own return point
///    (the five console operations, WriteLabelledEach and WriteHeldOutput,
///    the array's size test and its block request). It is never inlined,
///    cloned or merged with a look-alike, so it runs in a frame of its own
///    and every call of it is a real call.
///  - ARRAYS_RETURN_POINT(), used in a function so marked, is the return point
///    of the call that is running it.
///
/// Their callers carry no mark. A caller may be inlined where it is called
/// once; what the build must not do is copy a call or merge two, which is why
/// the core library is compiled without cross-jumping and the program is not
/// linked as one unit (CMakeLists.txt). tests/call_sites.sh reads the built
/// program back and checks that every call of a function that reads its
/// return point is one call instruction, as in the program as written (the
/// same sources at -O0, target arrays_as_written), where each such function
/// is marked by a call of ReadsReturnPoint, a function that does nothing.

#if defined(__clang__)
#define ARRAYS_SINGLE_COPY [[gnu::noinline]]
#else
#define ARRAYS_SINGLE_COPY [[gnu::noipa]]
#endif

#if defined(ARRAYS_AS_WRITTEN)
namespace failures {
[[gnu::noinline]] inline void ReadsReturnPoint() noexcept {}
}  // namespace failures
#define ARRAYS_RETURN_POINT() \
  (failures::ReadsReturnPoint(), __builtin_return_address(0))
#else
#define ARRAYS_RETURN_POINT() (__builtin_return_address(0))
#endif
