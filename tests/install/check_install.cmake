cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh prefix and checks the installed tree: the programs, the video
# module, the desktop entry (valid for desktop-file-validate), the icon and the README; and that
# the installed orbel-cli loads the installed module for a clip, not the build tree's.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -DCLIP=<an AVI clip> -DVALIDATE=<desktop-file-validate>
#         -DBINDIR=bin -DMODULEDIR=lib/orbel -DDATADIR=share -DDOCDIR=share/doc/orbel [-DWITH_VIEWER=ON]
#         -P check_install.cmake
foreach(var BUILD_DIR PREFIX CLIP VALIDATE BINDIR MODULEDIR DATADIR DOCDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
  ${BINDIR}/orbel-cli
  ${MODULEDIR}/orbel-video.so
  ${DATADIR}/applications/orbel.desktop
  ${DATADIR}/icons/hicolor/scalable/apps/orbel.svg
  ${DOCDIR}/README.md)
if(WITH_VIEWER)
  list(APPEND expected ${BINDIR}/orbel)
endif()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

execute_process(COMMAND ${VALIDATE} ${PREFIX}/${DATADIR}/applications/orbel.desktop
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate on the installed entry (${rc}):\n${out}")
endif()

# The dynamic loader names every library it opens; the module must come from the prefix.
file(REAL_PATH ${PREFIX}/${MODULEDIR}/orbel-video.so module)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ORBEL_VIDEO_MODULE LD_DEBUG=files
    ${PREFIX}/${BINDIR}/orbel-cli info ${CLIP}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR out MATCHES "\t0\t0\t")
  message(FATAL_ERROR "the installed orbel-cli did not read the clip (${rc}): ${out}")
endif()
string(FIND "${err}" "file=${module} " at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed orbel-cli did not load ${module}:\n${err}")
endif()
message(STATUS "Installed tree complete")
