cmake_minimum_required(VERSION 3.25)
# Writes the commit the programs are built from into a header, for
# --version: KN_COMMIT "58b20d4a1f2c" ("-dirty" after it when tracked files
# differ from it), or what -DCOMMIT= says (a build outside git), or
# "unknown". The header is rewritten only when that changes, so that an
# unchanged commit rebuilds nothing.
#
#   cmake -DSOURCE=DIR -DOUTPUT=FILE [-DCOMMIT=TEXT] -P commit.cmake

if(NOT COMMIT)
  set(COMMIT unknown)
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} -C ${SOURCE} rev-parse --short=12 HEAD
                    RESULT_VARIABLE result OUTPUT_VARIABLE head ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0 AND head)
      set(COMMIT ${head})
      execute_process(COMMAND ${GIT} -C ${SOURCE} status --porcelain --untracked-files=no
                      RESULT_VARIABLE result OUTPUT_VARIABLE changes ERROR_QUIET)
      if(result EQUAL 0 AND changes)
        string(APPEND COMMIT -dirty)
      endif()
    endif()
  endif()
endif()
file(CONFIGURE OUTPUT ${OUTPUT}
     CONTENT "// Written by the build (src/commit.cmake).\n#pragma once\n#define KN_COMMIT \"@COMMIT@\"\n"
     @ONLY)
