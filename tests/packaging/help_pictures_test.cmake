# Draws the help page's pictures again and compares them with the committed
# ones, so that the page never shows an editor that is no longer ours.
# -DTOOL=<make_help_pictures> -DCOMMITTED=<packaging/help> -DWORKDIR=<dir>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORKDIR}")
execute_process(COMMAND "${TOOL}" "${WORKDIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_help_pictures failed (${status})")
endif()
file(GLOB drawn RELATIVE "${WORKDIR}" "${WORKDIR}/*.png")
file(GLOB committed RELATIVE "${COMMITTED}" "${COMMITTED}/*.png")
if(NOT drawn STREQUAL committed OR drawn STREQUAL "")
    message(FATAL_ERROR "drawn [${drawn}], committed [${committed}]")
endif()
foreach(picture IN LISTS drawn)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORKDIR}/${picture}" "${COMMITTED}/${picture}"
        RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${picture} is not what the editor looks like now; see ${WORKDIR}/${picture} "
            "and run make_help_pictures ${COMMITTED} if the change is meant")
    endif()
endforeach()
