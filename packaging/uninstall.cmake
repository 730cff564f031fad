# make uninstall: removes every file the last install listed in its
# manifest, then the folders the installs made (FOLDERS, the note
# record_folders.cmake keeps) once they are empty, deepest first. Folders
# that were there before, such as bin/ or share/man/man1/, stay. The
# manifest names the files without DESTDIR: give the DESTDIR the install
# was given.
#
#   cmake -DMANIFEST=.../install_manifest.txt -DFOLDERS=.../install_folders.txt -P uninstall.cmake

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} does not exist (make install writes it)")
endif()
file(STRINGS "${MANIFEST}" listed)
set(files "")
foreach(file IN LISTS listed)
  list(APPEND files "$ENV{DESTDIR}${file}")
endforeach()

set(removed 0)
set(missing 0)
set(failed "")
foreach(file IN LISTS files)
  if(NOT EXISTS "${file}" AND NOT IS_SYMLINK "${file}")
    math(EXPR missing "${missing} + 1")
    continue()
  endif()
  file(REMOVE "${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    list(APPEND failed "${file}")
  else()
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()

set(made "")
set(noted_for "")
if(EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" made)
  # Its first line: the DESTDIR of the installs it notes.
  list(POP_FRONT made noted_for)
endif()
# Deepest first: a folder comes after every folder inside it.
list(SORT made ORDER DESCENDING)
set(left "")
foreach(folder IN LISTS made)
  # rmdir removes a folder only when it is empty.
  execute_process(COMMAND rmdir -- "$ENV{DESTDIR}${folder}" RESULT_VARIABLE kept
                  OUTPUT_QUIET ERROR_QUIET)
  if(kept AND IS_DIRECTORY "$ENV{DESTDIR}${folder}")
    list(APPEND left "${folder}")
  endif()
endforeach()
# What is not empty yet stays noted for the next uninstall.
if(EXISTS "${FOLDERS}")
  if(left)
    list(PREPEND left "${noted_for}")
    list(JOIN left "\n" text)
    file(WRITE "${FOLDERS}" "${text}\n")
  else()
    file(REMOVE "${FOLDERS}")
  endif()
endif()

message(STATUS "Removed ${removed} installed files (${missing} were already gone)")
if(failed)
  list(JOIN failed "\n  " list)
  message(FATAL_ERROR "could not remove:\n  ${list}")
endif()
