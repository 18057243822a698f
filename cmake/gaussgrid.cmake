# Build helpers: the manifest of modules and sources, and one call per
# plug-in that makes both of its builds.

# The architecture whose per-unit files are compiled: x86_64, aarch64, or
# the processor's own name (then only the sources marked `any`).
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" _gg_cpu)
if(_gg_cpu MATCHES "^(x86_64|amd64|x64)$")
  set(GAUSSGRID_ARCH x86_64)
elseif(_gg_cpu MATCHES "^(aarch64|arm64)$")
  set(GAUSSGRID_ARCH aarch64)
else()
  set(GAUSSGRID_ARCH ${_gg_cpu})
endif()

# Under Wine (the MinGW-w64 toolchain) every program runs in a Wine prefix
# of its own inside the build tree, made here once, without a display or
# standard input; WINEDEBUG=-all keeps Wine's diagnostics out of the tests'
# output, and the .NET and HTML engines, which nothing here needs, are never
# offered for download.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Windows" AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(_gg_wine_env WINEPREFIX=${PROJECT_BINARY_DIR}/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  if(NOT EXISTS ${PROJECT_BINARY_DIR}/wine/system.reg)
    message(STATUS "Creating the Wine prefix ${PROJECT_BINARY_DIR}/wine")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_gg_wine_env} ${CMAKE_CROSSCOMPILING_EMULATOR}
                            wineboot -i
                    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE _gg_failed)
    if(_gg_failed)
      message(FATAL_ERROR "wineboot could not create the Wine prefix ${PROJECT_BINARY_DIR}/wine")
    endif()
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${_gg_wine_env} ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# Reads cmake/modules.txt into
#   GAUSSGRID_MODULES          the module names, in the manifest's order
#   GAUSSGRID_ENTRY_<name>     each module's entry source
#   GAUSSGRID_KERNEL_SOURCES   the kernel sources of GAUSSGRID_ARCH
#   GAUSSGRID_KERNELS_<arch>   those marked <arch> (any, x86_64, aarch64)
#   GAUSSGRID_ALL_SOURCES      every source of every architecture (the package
#                              carries them all and selects when it is built)
set(GAUSSGRID_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/modules.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GAUSSGRID_MANIFEST})
set(GAUSSGRID_MODULES "")
set(GAUSSGRID_KERNEL_SOURCES "")
set(GAUSSGRID_ALL_SOURCES "")
set(GAUSSGRID_KERNELS_any "")
set(GAUSSGRID_KERNELS_x86_64 "")
set(GAUSSGRID_KERNELS_aarch64 "")
file(STRINGS ${GAUSSGRID_MANIFEST} _gg_lines REGEX "^[a-z]")
foreach(line IN LISTS _gg_lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  list(GET fields 0 kind)
  if(NOT n EQUAL 3 OR NOT kind MATCHES "^(module|kernel)$")
    message(FATAL_ERROR "cmake/modules.txt: cannot read the line '${line}'")
  endif()
  list(GET fields 1 key)
  list(GET fields 2 source)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${source})
    message(FATAL_ERROR "cmake/modules.txt names ${source}, which does not exist")
  endif()
  list(APPEND GAUSSGRID_ALL_SOURCES ${source})
  if(kind STREQUAL "module")
    list(APPEND GAUSSGRID_MODULES ${key})
    set(GAUSSGRID_ENTRY_${key} ${source})
  elseif(NOT key MATCHES "^(any|x86_64|aarch64)$")
    message(FATAL_ERROR "cmake/modules.txt: unknown architecture '${key}' for ${source}")
  else()
    list(APPEND GAUSSGRID_KERNELS_${key} ${source})
    if(key STREQUAL "any" OR key STREQUAL GAUSSGRID_ARCH)
      list(APPEND GAUSSGRID_KERNEL_SOURCES ${source})
    endif()
  endif()
endforeach()

function(gaussgrid_sanitize target)
  if(GAUSSGRID_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all
                                            -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

if(GAUSSGRID_OCTAVE)
  find_program(MKOCTFILE mkoctfile REQUIRED)
  find_program(OCTAVE_CLI NAMES octave-cli octave REQUIRED)
  execute_process(COMMAND ${MKOCTFILE} -p INCFLAGS OUTPUT_VARIABLE _oct_inc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(_oct_inc UNIX_COMMAND "${_oct_inc}")
  set(GAUSSGRID_OCTAVE_INCLUDES "")
  foreach(flag IN LISTS _oct_inc)
    string(REGEX REPLACE "^-I" "" dir "${flag}")
    list(APPEND GAUSSGRID_OCTAVE_INCLUDES "${dir}")
  endforeach()
  set(GAUSSGRID_OCTAVE_DIR ${PROJECT_BINARY_DIR}/octave)
endif()

# gaussgrid_add_module(<name> ENTRY <file>)
#   <name>_standin: the entry compiled against the stand-in host, its
#                   mexFunction renamed gg_entry_<name> so that one program
#                   can hold every entry (with GAUSSGRID_TESTS);
#   <name>_mex:     the Octave module <build>/octave/<name>.mex, which
#                   exports mexFunction and nothing else.
# Both link the kernels, gg_kernels.
function(gaussgrid_add_module name)
  cmake_parse_arguments(ARG "" "ENTRY" "" ${ARGN})
  if(GAUSSGRID_TESTS)
    add_library(${name}_standin STATIC ${ARG_ENTRY})
    target_compile_definitions(${name}_standin PRIVATE mexFunction=gg_entry_${name})
    target_link_libraries(${name}_standin PUBLIC gg_standin gg_kernels)
    gaussgrid_sanitize(${name}_standin)
    set(GAUSSGRID_STANDIN_ENTRIES ${GAUSSGRID_STANDIN_ENTRIES} ${name}_standin PARENT_SCOPE)
  endif()

  if(GAUSSGRID_OCTAVE)
    add_library(${name}_mex MODULE ${ARG_ENTRY})
    target_include_directories(${name}_mex PRIVATE ${PROJECT_SOURCE_DIR} ${GAUSSGRID_OCTAVE_INCLUDES})
    target_link_libraries(${name}_mex PRIVATE gg_kernels)
    set_target_properties(${name}_mex PROPERTIES
      PREFIX "" SUFFIX ".mex" OUTPUT_NAME ${name}
      LIBRARY_OUTPUT_DIRECTORY ${GAUSSGRID_OCTAVE_DIR}
      POSITION_INDEPENDENT_CODE ON
      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module.map)
    target_link_options(${name}_mex PRIVATE -Wl,-Bsymbolic
                        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map)
  endif()
endfunction()

# gaussgrid_add_octave_test(<script.m> [NAME <test>] [PREFIX <command>...]):
#   runs the script in a fresh Octave process with the modules on the path,
#   as test octave_<script> (or <test>), started through PREFIX if given;
#   the test passes when Octave exits 0.
function(gaussgrid_add_octave_test script)
  cmake_parse_arguments(ARG "" "NAME" "PREFIX" ${ARGN})
  get_filename_component(test_name ${script} NAME_WE)
  get_filename_component(script_dir ${script} DIRECTORY)
  if(NOT ARG_NAME)
    set(ARG_NAME octave_${test_name})
  endif()
  add_test(NAME ${ARG_NAME}
    COMMAND ${ARG_PREFIX} ${OCTAVE_CLI} --no-gui --quiet --norc --no-history --eval
      "addpath('${GAUSSGRID_OCTAVE_DIR}'); addpath('${script_dir}'); try, ${test_name}; catch err, disp(err.message); exit(1); end; exit(0);")
  set_tests_properties(${ARG_NAME} PROPERTIES LABELS octave TIMEOUT 600)
endfunction()
