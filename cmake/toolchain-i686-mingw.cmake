# Cross-builds arrays.exe, a 32-bit Windows console program, with the i686
# mingw-w64 compiler.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
#         -DARRAYS_BUILD_TESTS=OFF
#   cmake --build build-win32
#
# or the same with the preset: cmake --preset win32 && cmake --build --preset win32
# (both build Release, the default build type of a Windows build).

set(CMAKE_SYSTEM_PROCESSOR i686)
set(ARRAYS_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
