# The JSON report of a mixed run (a bank with a patch that cannot be written,
# a refused file, a file given twice, a folder with a bank whose patches are
# all identical to the first bank's, a bank that warns, and a file name that
# is not UTF-8 where file names are bytes), made twice into the same folder
# (the second time the files are unchanged), and the JSON listing, read back
# by report_check.
# The demo bank's patches are checked against the golden manifest, byte for
# byte, so that nothing the converter computes is its own reference.
# -DCHECK=<exe> -DCONVERT=<exe> -DVERSION=<x.y.z> -DMANIFEST=<demo_bank.sha256> -DWORKDIR=<dir> [-DEMULATOR=<program>]
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
function(run_step expected_status)
    execute_process(COMMAND ${EMULATOR} ${ARGN} WORKING_DIRECTORY "${WORKDIR}"
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
    if(NOT status STREQUAL "${expected_status}")
        message(FATAL_ERROR "${ARGN}\nexit status ${status}, expected ${expected_status}\n${out}${err}")
    endif()
    set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step(0 "${CHECK}" prepare "${WORKDIR}")
# The inputs must be those that report_check expects.
foreach(time IN ITEMS first again)
    run_step(1 "${CONVERT}" --skip-identical --report report-${time}.json -o out -j 3 demo.fxb notes.fxb ./demo.fxb library)
    run_step(0 "${CHECK}" report "${WORKDIR}" report-${time}.json "${VERSION}" 1 ${time} "${MANIFEST}")
    file(STRINGS "${MANIFEST}" golden)
    foreach(line IN LISTS golden)
        string(SUBSTRING "${line}" 0 64 hash)
        string(SUBSTRING "${line}" 66 -1 name)
        if(name STREQUAL "Deep Sub.repatch")  # a folder stands in its way
            continue()
        endif()
        file(SHA256 "${WORKDIR}/out/${name}" actual)
        if(NOT actual STREQUAL hash)
            message(FATAL_ERROR "out/${name} is not the golden patch (${time} run)")
        endif()
    endforeach()
endforeach()
# The listing's patches are relative to the export folder, as in the text listing.
run_step(0 "${CONVERT}" -l --json --skip-identical -o out demo.fxb library)
file(WRITE "${WORKDIR}/listing.jsonl" "${step_output}")
run_step(0 "${CHECK}" listing "${WORKDIR}" listing.jsonl "${MANIFEST}")
