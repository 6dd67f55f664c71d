# Runs one command line and checks its exit status and output.
# -DCOMMAND=<;-list> -DEXPECT_STATUS=<n> [-DEXPECT_STDOUT=<regex>] [-DEXPECT_STDERR=<regex>]
# [-DEMULATOR=<program>] [-DWORKDIR=<dir>] [-DFRESH_WORKDIR=ON: empties WORKDIR first]
if(WORKDIR AND FRESH_WORKDIR)
    file(REMOVE_RECURSE "${WORKDIR}")
endif()
if(WORKDIR)
    file(MAKE_DIRECTORY "${WORKDIR}")
else()
    set(WORKDIR ".")
endif()
execute_process(COMMAND ${EMULATOR} ${COMMAND}
    WORKING_DIRECTORY "${WORKDIR}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT status STREQUAL "${EXPECT_STATUS}")
    message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}\nstdout: ${out}\nstderr: ${err}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT out MATCHES "${EXPECT_STDOUT}")
    message(FATAL_ERROR "stdout does not match '${EXPECT_STDOUT}':\n${out}")
endif()
if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "stderr does not match '${EXPECT_STDERR}':\n${err}")
endif()
