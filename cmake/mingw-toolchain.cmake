# What the two mingw-w64 toolchain files share; each sets
# CMAKE_SYSTEM_PROCESSOR and ARRAYS_MINGW_TRIPLET, then includes this file.
# Everything is linked statically, so the .exe needs no DLLs beyond those
# every Windows system has.

set(CMAKE_SYSTEM_NAME Windows)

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
