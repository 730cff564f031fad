# Run by the install twice: before any file is written (KN_PHASE before) it
# notes which of the folders the install writes into, and the folders above
# them up to the prefix, do not exist yet; after the last file (KN_PHASE
# after) it keeps of those the ones that now exist, the folders the install
# made, in a note beside the install manifest, with the folders of earlier
# installs under the same DESTDIR that are still there. The uninstall
# removes them once they are empty, and nothing that was there before.
#
# Set by the caller: KN_PHASE, KN_INSTALL_FOLDERS (relative to the prefix),
# KN_RECORD (the note of the whole install; a component's gets its name, as
# the manifest does).

set(record "${KN_RECORD}")
if(CMAKE_INSTALL_COMPONENT)
  string(REGEX REPLACE "\\.txt$" "_${CMAKE_INSTALL_COMPONENT}.txt" record "${record}")
endif()
set(pending "${record}.pending")

if(KN_PHASE STREQUAL "before")
  set(missing "")
  foreach(relative IN LISTS KN_INSTALL_FOLDERS)
    set(folder "${CMAKE_INSTALL_PREFIX}/${relative}")
    while(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}")
      list(APPEND missing "${folder}")
      get_filename_component(parent "${folder}" DIRECTORY)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing "\n" text)
  file(WRITE "${pending}" "${text}\n")
  return()
endif()

# The note's first line names the DESTDIR of its installs: an earlier note
# for another one says nothing of this one's folders.
set(first_line "DESTDIR=$ENV{DESTDIR}")
set(made "")
foreach(list_file IN ITEMS "${record}" "${pending}")
  if(EXISTS "${list_file}")
    file(STRINGS "${list_file}" folders)
    if(list_file STREQUAL record)
      list(POP_FRONT folders noted_for)
      if(NOT noted_for STREQUAL first_line)
        continue()
      endif()
    endif()
    foreach(folder IN LISTS folders)
      if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
        list(APPEND made "${folder}")
      endif()
    endforeach()
  endif()
endforeach()
file(REMOVE "${pending}")
list(REMOVE_DUPLICATES made)
list(PREPEND made "${first_line}")
list(JOIN made "\n" text)
file(WRITE "${record}" "${text}\n")
