# Installing qvxconvert as a command of a POSIX system: the program in bin/,
# its manual page (made from --help by help2man) and its bash completion; on
# Debian and its derivatives also a .deb (`cpack -G DEB` in the build folder,
# as ./scripts/package.sh does).
include(GNUInstallDirs)

install(TARGETS qvxconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/qvxconvert.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME qvxconvert)

# The manual page is --help and --version put into roff, with the sections
# that --help has no place for (FILES) from qvxconvert.h2m.
find_program(QVX_HELP2MAN help2man REQUIRED)
set(QVX_MANUAL_PAGE ${CMAKE_BINARY_DIR}/qvxconvert.1)
# The page's date is that of the last commit, so that a build made again gives the same page.
find_package(Git QUIET)
set(QVX_SOURCE_DATE "")
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE QVX_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(QVX_MANUAL_ENVIRONMENT LC_ALL=C.UTF-8)
if(QVX_SOURCE_DATE)
    list(APPEND QVX_MANUAL_ENVIRONMENT SOURCE_DATE_EPOCH=${QVX_SOURCE_DATE})
endif()
# Made each time the program is linked, as a step of building it, so that the
# page is there after any build that made the program (`--target qvxconvert`
# too) and `cmake --install` never finds it missing; a change to the .h2m
# links the program again.
add_custom_command(TARGET qvxconvert POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ${QVX_MANUAL_ENVIRONMENT}
            ${QVX_HELP2MAN} --no-info --section=1 "--name=convert synthesizer banks into patch files"
            --include=${CMAKE_CURRENT_LIST_DIR}/qvxconvert.h2m --output=${QVX_MANUAL_PAGE} $<TARGET_FILE:qvxconvert>
    BYPRODUCTS ${QVX_MANUAL_PAGE}
    COMMENT "Making the manual page qvxconvert.1 from --help"
    VERBATIM)
set_property(TARGET qvxconvert APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/qvxconvert.h2m)
install(FILES ${QVX_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qvxconvert)

find_program(QVX_DPKG dpkg)
if(QVX_DPKG AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    execute_process(COMMAND ${QVX_DPKG} --print-architecture OUTPUT_VARIABLE QVX_DEB_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(QVX_PACKAGE_MAINTAINER "QVX Repatch Converter developers <qvxconvert@users.noreply.invalid>"
        CACHE STRING "The Maintainer field of the .deb")
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME qvxconvert)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_QVX_STRIP "${CMAKE_STRIP}")  # the stage script strips as Debian's tools do
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert synthesizer banks into patch files")
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "qvxconvert turns the sound banks of the Quorvex bass synthesizer (VST 2
bank files, *.fxb, and single programs, *.fxp) into patch files for its Rack
Extension edition (*.repatch, one per program), byte-exact to the conversion
rules. Folders and whole libraries are converted with several threads; a
JSON report tells scripts what a run did.")
    set(CPACK_DEBIAN_FILE_NAME "qvxconvert_${PROJECT_VERSION}_${QVX_DEB_ARCHITECTURE}.deb")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QVX_DEB_ARCHITECTURE})
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QVX_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION sound)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries' packages, found by dpkg-shlibdeps
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    # Debian's rules for the staged files: the program stripped, the manual
    # page and the changelog compressed, the changelog's version that of the package.
    set(CPACK_QVX_DEB_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/stage_for_debian.cmake)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
    include(CPack)
endif()
