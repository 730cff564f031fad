# Run by CPack on the package's files, once they are installed into its
# staging folder and before they are packed: what Debian's own packaging
# steps (dh_strip, dh_compress, dh_installchangelogs) do to a package.
#
#  - the programs stripped of their symbols and of the .comment and .note
#    sections, which say only which compiler built them;
#  - the man pages compressed, without a name or time in the gzip header,
#    so that the same files give the same package;
#  - the Debian changelog, compressed the same way, as
#    share/doc/PACKAGE/changelog.Debian.gz;
#  - lintian's overrides, each with the reason the tag does not apply.
#
# Given by the package's settings: CPACK_KN_PROGRAMS (relative to the
# prefix), CPACK_KN_MAN_DIR, CPACK_KN_DOC_DIR, CPACK_KN_CHANGELOG,
# CPACK_KN_OVERRIDES, CPACK_PACKAGE_NAME, CPACK_KN_STRIP.

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
find_program(GZIP gzip REQUIRED)

function(KnRun)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed: ${error}")
  endif()
endfunction()

# gzip -9n FILE: FILE.gz in its place.
function(KnCompress file)
  KnRun(${GZIP} -9nf "${file}")
endfunction()

foreach(program IN LISTS CPACK_KN_PROGRAMS)
  KnRun(${CPACK_KN_STRIP} --remove-section=.comment --remove-section=.note "${root}/${program}")
endforeach()

file(GLOB pages "${root}/${CPACK_KN_MAN_DIR}/*")
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$")
    KnCompress("${page}")
  endif()
endforeach()

set(changelog "${root}/${CPACK_KN_DOC_DIR}/changelog.Debian")
file(MAKE_DIRECTORY "${root}/${CPACK_KN_DOC_DIR}")
configure_file("${CPACK_KN_CHANGELOG}" "${changelog}" COPYONLY)
file(CHMOD "${changelog}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
KnCompress("${changelog}")

set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
configure_file("${CPACK_KN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}" COPYONLY)
file(CHMOD "${overrides}/${CPACK_PACKAGE_NAME}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
     WORLD_READ)
