# Run by cpack once the files are in its staging tree: the package's
# changelog, which names the maintainer known only now, compressed as Debian
# wants it (-n keeps the bytes the same for the same maintainer).
set(doc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_BREVALIS_DOCDIR}")
configure_file("${CPACK_BREVALIS_CHANGELOG}" "${doc}/changelog.Debian" @ONLY)
execute_process(COMMAND gzip -9nf "${doc}/changelog.Debian" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not compress ${doc}/changelog.Debian")
endif()
