# Run by CPack on the staged files before it makes the .deb: what Debian's
# policy asks of a package that plain `cmake --install` need not do.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(doc "${stage}/usr/share/doc/${CPACK_PACKAGE_NAME}")

file(STRINGS "${CPACK_QVX_DEB_CHANGELOG}" top LIMIT_COUNT 1)
if(NOT top MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
    message(FATAL_ERROR "the first entry of ${CPACK_QVX_DEB_CHANGELOG} is not version ${CPACK_PACKAGE_VERSION}: ${top}")
endif()

# The symbols and the compiler's notes go, as Debian's own packages strip them.
execute_process(COMMAND "${CPACK_QVX_STRIP}" --remove-section=.comment --remove-section=.note
                        "${stage}/usr/bin/${CPACK_PACKAGE_NAME}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed")
endif()

# gzip -9n: the most compression, and no name or time stored, so that the
# package is the same when made again.
function(compress source target)
    execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${source} failed")
    endif()
    file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

compress("${CPACK_QVX_DEB_CHANGELOG}" "${doc}/changelog.gz")
file(GLOB pages "${stage}/usr/share/man/man1/*.1")
foreach(page IN LISTS pages)
    compress("${page}" "${page}.gz")
    file(REMOVE "${page}")
endforeach()
