# Cross-builds arrays.exe for 64-bit Windows with the x86_64 mingw-w64
# compiler. The 32-bit build is the one shipped; this one lets the Windows
# test leg run the same source under 64-bit wine on machines that cannot run
# 32-bit programs.
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-mingw.cmake \
#         -DARRAYS_BUILD_TESTS=OFF
#   cmake --build build-win64

set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ARRAYS_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
