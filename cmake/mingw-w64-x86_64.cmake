# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, so
# std::thread and std::mutex work). Libraries come from KORVANE_MINGW_PREFIX,
# where scripts/windows-libraries builds them, and from MinGW's own sysroot (zlib).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVANE_MINGW_PREFIX "" CACHE PATH "Windows libraries built by scripts/windows-libraries (it prints the folder)")
if(NOT KORVANE_MINGW_PREFIX)
  message(FATAL_ERROR "KORVANE_MINGW_PREFIX is not set: pass the folder that scripts/windows-libraries prints")
endif()
get_filename_component(KORVANE_MINGW_PREFIX "${KORVANE_MINGW_PREFIX}" ABSOLUTE)
# The compile checks of CMake's try_compile read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_MINGW_PREFIX)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_ASM_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH "${KORVANE_MINGW_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries are static: pkg-config must also give their private
# dependencies (gdi32, ws2_32, crypt32, zlib), which the wrapper asks for.
set(PKG_CONFIG_EXECUTABLE "${KORVANE_MINGW_PREFIX}/bin/pkg-config" CACHE FILEPATH "pkg-config for the Windows libraries")

# No MinGW runtime DLLs beside the executables: link the C and C++ runtimes
# and winpthread statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
