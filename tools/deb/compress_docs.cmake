# Run by cpack once the files are staged: gzips the manual pages and the
# changelog there, as Debian installs them (gzip -9n: no name, no time stamp,
# so the same files give the same package).
file(GLOB_RECURSE staged_docs
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/norvane/changelog)
if(NOT staged_docs)
  message(FATAL_ERROR "no manual page or changelog staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(doc ${staged_docs})
  execute_process(COMMAND gzip -9nf ${doc} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${doc} failed")
  endif()
endforeach()
