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

# The vector units (simd/units.h, one row "X(arg, id, Name, arch)" each):
#   GAUSSGRID_UNITS            their ids, in the list's order
#   GAUSSGRID_UNITS_<arch>     those of one architecture
#   GAUSSGRID_UNIT_ARCH_<id>   each unit's architecture
set(GAUSSGRID_UNITS "")
set(GAUSSGRID_UNITS_x86_64 "")
set(GAUSSGRID_UNITS_aarch64 "")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/simd/units.h)
file(READ ${PROJECT_SOURCE_DIR}/simd/units.h _gg_units_text)
string(REGEX MATCHALL "\n *X\\(arg, [a-z0-9]+, [A-Za-z0-9]+, [a-z0-9_]+\\)" _gg_unit_rows "${_gg_units_text}")
foreach(row IN LISTS _gg_unit_rows)
  string(REGEX REPLACE "^\n *X\\(arg, ([a-z0-9]+), [A-Za-z0-9]+, ([a-z0-9_]+)\\)$" "\\1;\\2" fields "${row}")
  list(GET fields 0 id)
  list(GET fields 1 arch)
  list(APPEND GAUSSGRID_UNITS ${id})
  list(APPEND GAUSSGRID_UNITS_${arch} ${id})
  set(GAUSSGRID_UNIT_ARCH_${id} ${arch})
endforeach()
if(NOT GAUSSGRID_UNITS)
  message(FATAL_ERROR "simd/units.h: no rows of vector units found")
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
    # A per-unit file is compiled for its unit's architecture alone.
    if(source MATCHES "_([a-z0-9]+)\\.cpp$")
      set(unit ${CMAKE_MATCH_1})
      if(unit IN_LIST GAUSSGRID_UNITS AND NOT key STREQUAL GAUSSGRID_UNIT_ARCH_${unit})
        message(FATAL_ERROR "cmake/modules.txt: ${source} is a ${unit} file, and simd/units.h "
                            "compiles ${unit} for ${GAUSSGRID_UNIT_ARCH_${unit}}, not ${key}")
      endif()
    endif()
    list(APPEND GAUSSGRID_KERNELS_${key} ${source})
    if(key STREQUAL "any" OR key STREQUAL GAUSSGRID_ARCH)
      list(APPEND GAUSSGRID_KERNEL_SOURCES ${source})
    endif()
  endif()
endforeach()

# Every unit has as many per-unit files as every other, one per family.
set(_gg_unit_files "")
foreach(id IN LISTS GAUSSGRID_UNITS)
  set(files ${GAUSSGRID_ALL_SOURCES})
  list(FILTER files INCLUDE REGEX "_${id}\\.cpp$")
  list(LENGTH files count)
  if(count EQUAL 0 OR (_gg_unit_files AND NOT count EQUAL _gg_unit_files))
    message(FATAL_ERROR "cmake/modules.txt lists ${count} per-unit files of ${id}, "
                        "the other units ${_gg_unit_files}")
  endif()
  set(_gg_unit_files ${count})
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

# gaussgrid_add_module(<name> ENTRY <file> [ROADS])
#   <name>_standin: the entry compiled against the stand-in host, its
#                   mexFunction renamed gg_entry_<name> so that one program
#                   can hold every entry (with GAUSSGRID_TESTS);
#   <name>_mex:     the Octave module <build>/octave/<name>.mex, which
#                   exports mexFunction and nothing else.
# Both link the kernels, gg_kernels, and take the build's host road.
# ROADS (an entry that calls host functions on a host road, host/road.h)
# adds the entry on each road by name, for the tests that compare them:
#   <name>_standin_<road>: gg_entry_<name>_<road>, for every road;
#   <name>_mex_road_<road>: <build>/octave-road-<road>/<name>.mex, the
#                          module on each road the build does not take.
# Its Octave modules take complex values interleaved
# (GAUSSGRID_OCTAVE_INTERLEAVED, host/complex_values.h); with that,
#   <name>_mex_planes:     <build>/octave-planes/<name>.mex, the module of
#                          separate planes, for the test comparing the two.
function(gaussgrid_add_module name)
  cmake_parse_arguments(ARG "ROADS" "ENTRY" "" ${ARGN})
  if(GAUSSGRID_TESTS)
    add_library(${name}_standin STATIC ${ARG_ENTRY})
    target_compile_definitions(${name}_standin PRIVATE mexFunction=gg_entry_${name}
                               GAUSSGRID_COMMIT="${GAUSSGRID_COMMIT}")
    target_link_libraries(${name}_standin PUBLIC gg_standin gg_kernels PRIVATE gg_road)
    gaussgrid_sanitize(${name}_standin)
    set(entries ${GAUSSGRID_STANDIN_ENTRIES} ${name}_standin)
    if(ARG_ROADS)
      foreach(road IN LISTS GAUSSGRID_ROADS)
        add_library(${name}_standin_${road} STATIC ${ARG_ENTRY})
        target_compile_definitions(${name}_standin_${road} PRIVATE
          mexFunction=gg_entry_${name}_${road} GAUSSGRID_HOST_ROAD=${road})
        target_link_libraries(${name}_standin_${road} PUBLIC gg_standin gg_kernels)
        gaussgrid_sanitize(${name}_standin_${road})
        list(APPEND entries ${name}_standin_${road})
      endforeach()
    endif()
    set(GAUSSGRID_STANDIN_ENTRIES ${entries} PARENT_SCOPE)
  endif()

  if(GAUSSGRID_OCTAVE)
    set(layout planes)
    if(ARG_ROADS AND GAUSSGRID_OCTAVE_INTERLEAVED)
      set(layout interleaved)
    endif()
    gaussgrid_octave_module(${name}_mex ${name} ${ARG_ENTRY} ${GAUSSGRID_OCTAVE_DIR}
                            ${GAUSSGRID_ROAD} ${layout})
    if(ARG_ROADS)
      foreach(road IN LISTS GAUSSGRID_OTHER_ROADS)
        gaussgrid_octave_module(${name}_mex_road_${road} ${name} ${ARG_ENTRY}
                                ${PROJECT_BINARY_DIR}/octave-road-${road} ${road} ${layout})
      endforeach()
      if(layout STREQUAL "interleaved")
        gaussgrid_octave_module(${name}_mex_planes ${name} ${ARG_ENTRY}
                                ${PROJECT_BINARY_DIR}/octave-planes ${GAUSSGRID_ROAD} planes)
      endif()
    endif()
  endif()
endfunction()

# One Octave module: target <target>, file <dir>/<name>.mex, host road <road>,
# complex values in the layout <layout> (planes or interleaved).
function(gaussgrid_octave_module target name entry dir road layout)
  add_library(${target} MODULE ${entry})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${GAUSSGRID_OCTAVE_INCLUDES})
  target_compile_definitions(${target} PRIVATE GAUSSGRID_HOST_ROAD=${road}
                             GAUSSGRID_COMMIT="${GAUSSGRID_COMMIT}")
  if(layout STREQUAL "interleaved")
    target_compile_definitions(${target} PRIVATE MX_HAS_INTERLEAVED_COMPLEX=1)
  endif()
  target_link_libraries(${target} PRIVATE gg_kernels)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".mex" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    POSITION_INDEPENDENT_CODE ON
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module.map)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic
                      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map)
endfunction()

# gaussgrid_add_octave_test(<script.m> [NAME <test>] [PREFIX <command>...]
#                           [ROAD <road>]):
#   runs the script in a fresh Octave process with the modules on the path,
#   as test octave_<script> (or <test>), started through PREFIX if given;
#   the test passes when Octave exits 0.  GAUSSGRID_TEST_ROAD tells the
#   script the host road of the modules, GAUSSGRID_TEST_THREADS their
#   threads (GAUSSGRID_THREADS_BUILT), GAUSSGRID_TEST_OTHER_ROAD_DIR where
#   the transform modules of the other road are, GAUSSGRID_TEST_PLANES_DIR
#   those of separate planes (empty when the build has no others); ROAD
#   runs it (as
#   octave_<script>_road_<road> unless NAME is given) with the transform
#   modules of that road in front of the others.
if(GAUSSGRID_OCTAVE_INTERLEAVED)
  set(_gg_planes_dir ${PROJECT_BINARY_DIR}/octave-planes)
else()
  set(_gg_planes_dir "")
endif()
function(gaussgrid_add_octave_test script)
  cmake_parse_arguments(ARG "" "NAME;ROAD" "PREFIX" ${ARGN})
  get_filename_component(test_name ${script} NAME_WE)
  get_filename_component(script_dir ${script} DIRECTORY)
  set(path "addpath('${GAUSSGRID_OCTAVE_DIR}');")
  set(name octave_${test_name})
  set(road ${GAUSSGRID_ROAD})
  if(ARG_ROAD)
    set(path "${path} addpath('${PROJECT_BINARY_DIR}/octave-road-${ARG_ROAD}');")
    set(name ${name}_road_${ARG_ROAD})
    set(road ${ARG_ROAD})
  endif()
  if(ARG_NAME)
    set(name ${ARG_NAME})
  endif()
  add_test(NAME ${name}
    COMMAND ${ARG_PREFIX} ${OCTAVE_CLI} --no-gui --quiet --norc --no-history --eval
      "${path} addpath('${script_dir}'); try, ${test_name}; catch err, disp(err.message); exit(1); end; exit(0);")
  set_tests_properties(${name} PROPERTIES LABELS octave TIMEOUT 600
    ENVIRONMENT "GAUSSGRID_TEST_ROAD=${road};GAUSSGRID_TEST_THREADS=${GAUSSGRID_THREADS_BUILT};GAUSSGRID_TEST_OTHER_ROAD_DIR=${PROJECT_BINARY_DIR}/octave-road-${GAUSSGRID_OTHER_ROAD};GAUSSGRID_TEST_PLANES_DIR=${_gg_planes_dir}")
endfunction()
