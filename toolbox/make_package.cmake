# Stages and packs the Octave package:
#   cmake -DMANIFEST=<file> -DSTAGE=<dir> -DTARBALL=<file> -P make_package.cmake
# MANIFEST sets GAUSSGRID_PKG_FILES, pairs of <absolute source> <path in the
# package>; STAGE/<name>-<version> becomes the tarball's single top folder.
include(${MANIFEST})
get_filename_component(top ${TARBALL} NAME)
string(REGEX REPLACE "\\.tar\\.gz$" "" top ${top})
file(REMOVE_RECURSE ${STAGE})
list(LENGTH GAUSSGRID_PKG_FILES n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET GAUSSGRID_PKG_FILES ${i} from)
  list(GET GAUSSGRID_PKG_FILES ${j} to)
  configure_file(${from} ${STAGE}/${top}/${to} COPYONLY)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${TARBALL} ${top}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not pack ${TARBALL}")
endif()
