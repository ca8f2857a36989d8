# Cross-builds arrays.exe, a 32-bit Windows console program, with the i686
# mingw-w64 compiler. Everything is linked statically, so the .exe needs no
# DLLs beyond those every Windows system has.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
#         -DARRAYS_BUILD_TESTS=OFF
#   cmake --build build-win32
#
# or the same with the preset: cmake --preset win32 && cmake --build --preset win32
# (both build Release, the default build type of a Windows build).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ARRAYS_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ARRAYS_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ARRAYS_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${ARRAYS_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ARRAYS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -mconsole: the console subsystem, so Windows gives the process the standard
# handles of the console or of the redirections it was started with.
# --no-insert-timestamp: no link time in the header, so the same sources and
# settings give the same arrays.exe, byte for byte.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -mconsole -Wl,--no-insert-timestamp")
