# Run by the install: writes the desktop entry and the man pages for the
# prefix of this install (they name the installed programs and pictures)
# and installs them, into DESTDIR when it is set and into the manifest.
#
# Set by the caller: KN_SOURCE_DIR, KN_WORK_DIR, KN_VERSION, the man page's
# key names KN_KEY_NAMES_FILE (written by the build), and the destinations
# KN_BIN_DESTINATION, KN_PICTURE_DESTINATION, KN_APPLICATIONS_DESTINATION,
# KN_MAN_DESTINATION, KN_DATA_DESTINATION (relative to the prefix, or
# absolute).

function(KnAbsolute destination out_var)
  if(IS_ABSOLUTE "${destination}")
    set(${out_var} "${destination}" PARENT_SCOPE)
  else()
    set(${out_var} "${CMAKE_INSTALL_PREFIX}/${destination}" PARENT_SCOPE)
  endif()
endfunction()

# One argument of a desktop entry's Exec key: quoted, with the characters
# the quoting reserves escaped, then escaped again as a string value.
function(KnDesktopArgument text out_var)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "`" "\\`" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(text "\"${text}\"")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "%" "%%" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# A desktop entry's plain string value.
function(KnDesktopString text out_var)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Text set in a man page: backslashes and hyphens as roff wants them, and
# spaces that neither break nor stretch, so that a path stays one word.
function(KnRoff text out_var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REPLACE " " "\\ " text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

KnAbsolute("${KN_BIN_DESTINATION}" bin_dir)
KnAbsolute("${KN_PICTURE_DESTINATION}" picture_dir)
foreach(path IN ITEMS "${bin_dir}" "${picture_dir}")
  if(path MATCHES "[\r\n\t]")
    message(FATAL_ERROR "cannot name \"${path}\" in a desktop entry or man page: "
                        "the install prefix holds a line break or tab")
  endif()
endforeach()

set(program "${bin_dir}/kartolin-notes")
KnDesktopArgument("${program}" exec_program)
KnDesktopArgument("${picture_dir}" exec_pictures)
set(KN_EXEC "${exec_program} --dir ${exec_pictures}")
KnDesktopString("${program}" KN_TRY_EXEC)
KnRoff("${picture_dir}" KN_PICTURE_DIR_ROFF)
file(READ "${KN_KEY_NAMES_FILE}" KN_KEY_NAMES_ROFF)
string(STRIP "${KN_KEY_NAMES_ROFF}" KN_KEY_NAMES_ROFF)

# One work folder per destination, so installs to different places at the
# same time do not share files.
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${KN_WORK_DIR}/${key}")
configure_file("${KN_SOURCE_DIR}/kartolin-notes.desktop.in" "${work}/kartolin-notes.desktop" @ONLY)
configure_file("${KN_SOURCE_DIR}/man/kartolin-notes.1.in" "${work}/kartolin-notes.1" @ONLY)
configure_file("${KN_SOURCE_DIR}/man/kartolin.1.in" "${work}/kartolin.1" @ONLY)

KnAbsolute("${KN_APPLICATIONS_DESTINATION}" applications_dir)
KnAbsolute("${KN_MAN_DESTINATION}" man_dir)
file(INSTALL DESTINATION "${applications_dir}" TYPE FILE FILES "${work}/kartolin-notes.desktop")
file(INSTALL DESTINATION "${man_dir}" TYPE FILE FILES "${work}/kartolin-notes.1" "${work}/kartolin.1")

# zsh completion: for the system's own prefix where Debian's zsh looks for
# its packages' completion, elsewhere in the folder zsh looks in under any
# prefix (/usr/local's is on Debian's zsh path too).
KnAbsolute("${KN_DATA_DESTINATION}" data_dir)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zsh_dir "${data_dir}/zsh/vendor-completions")
else()
  set(zsh_dir "${data_dir}/zsh/site-functions")
endif()
file(INSTALL DESTINATION "${zsh_dir}" TYPE FILE
     FILES "${KN_SOURCE_DIR}/completion/_kartolin-notes" "${KN_SOURCE_DIR}/completion/_kartolin")
