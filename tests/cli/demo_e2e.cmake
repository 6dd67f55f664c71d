# The whole road on the demo bank: make_demo_bank writes it, qvxconvert
# converts it, and all 128 patch files must hash as the committed manifest says.
# -DMAKE_DEMO=<exe> -DCONVERT=<exe> -DMANIFEST=<file> -DWORKDIR=<dir> [-DEMULATOR=<program>]
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
execute_process(COMMAND ${EMULATOR} "${MAKE_DEMO}" demo.fxb WORKING_DIRECTORY "${WORKDIR}"
    RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_demo_bank failed: ${status}")
endif()
execute_process(COMMAND ${EMULATOR} "${CONVERT}" -j 2 -o patches demo.fxb WORKING_DIRECTORY "${WORKDIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT out MATCHES "^1 bank, 128 patches written to patches")
    message(FATAL_ERROR "qvxconvert failed (${status}):\n${out}${err}")
endif()

file(GLOB written RELATIVE "${WORKDIR}/patches" "${WORKDIR}/patches/*")
list(SORT written)
set(actual "")
foreach(name IN LISTS written)
    file(SHA256 "${WORKDIR}/patches/${name}" digest)
    string(APPEND actual "${digest}  ${name}\n")
endforeach()
file(READ "${MANIFEST}" expected)
if(NOT actual STREQUAL expected)
    file(WRITE "${WORKDIR}/actual.sha256" "${actual}")
    message(FATAL_ERROR "patch files differ from ${MANIFEST}; see ${WORKDIR}/actual.sha256")
endif()
