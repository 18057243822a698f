# Build helpers: one call per plug-in makes both of its builds.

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
