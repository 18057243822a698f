# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, the
# test programs run under qemu-aarch64 (scripts/setup-cross installs both,
# with the arm64 GoogleTest and FFTW):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
# Programs are linked statically: qemu then needs no arm64 loader or shared
# libraries, which Debian splits between /usr/aarch64-linux-gnu (the cross
# compiler's C++ runtime) and /usr/lib/aarch64-linux-gnu (arm64 packages).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# -DGAUSSGRID_CROSS_CLANG=ON: clang for aarch64 (the compiler of MATLAB's mex
# on Apple Silicon) with the same libraries, instead of gcc.
if(GAUSSGRID_CROSS_CLANG)
  set(CMAKE_C_COMPILER clang)
  set(CMAKE_CXX_COMPILER clang++)
  set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
  set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
else()
  set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(GAUSSGRID_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GAUSSGRID_QEMU_AARCH64})

# Libraries and headers of the arm64 packages; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config must describe the arm64 FFTW, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(GAUSSGRID_OCTAVE OFF CACHE BOOL "")
# OpenMP (GAUSSGRID_THREADS) from the cross compiler's static libgomp.
execute_process(COMMAND aarch64-linux-gnu-g++ -print-file-name=libgomp.a
                OUTPUT_VARIABLE _gg_gomp OUTPUT_STRIP_TRAILING_WHITESPACE)
if(EXISTS "${_gg_gomp}")
  set(OpenMP_gomp_LIBRARY ${_gg_gomp} CACHE FILEPATH "")
endif()
