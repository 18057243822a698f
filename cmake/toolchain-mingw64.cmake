# Cross build for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix, the compiler MATLAB supports there), the test
# programs run under Wine (scripts/setup-cross installs both):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# Debian has no Windows FFTW, so the stand-in host computes its FFTs itself
# (GAUSSGRID_HOST_FFT=OFF); GoogleTest is built from Debian's sources.
# Programs are linked statically, the C++ and threads runtimes included, so
# that Wine needs no MinGW DLLs; CMake offers MinGW-w64's OpenMP runtime as
# a DLL only, so this build is one without OpenMP: threads asked for (the
# default), every call on one thread, as on a host whose compiler has none.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(GAUSSGRID_WINE64 NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GAUSSGRID_WINE64})

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(GAUSSGRID_OCTAVE OFF CACHE BOOL "")
set(GAUSSGRID_HOST_FFT OFF CACHE BOOL "")
set(GAUSSGRID_GTEST_SOURCES /usr/src/googletest CACHE PATH "")
set(CMAKE_DISABLE_FIND_PACKAGE_OpenMP ON CACHE BOOL "")
