# Puts values into the Wine registry with `reg` and reads them back through
# the plug-in's readers. -DPROBE=<exe> -DWINE=<wine-run>
set(quorvex "HKCU\\Software\\Tesmar\\Quorvex")
set(converter "HKCU\\Software\\Tesmar\\QVXConverter")

# Output goes to a file, not a pipe: the Wine server that the first call
# starts would hold a pipe open, and every call would wait for it to quit.
set(log "${CMAKE_CURRENT_BINARY_DIR}/registry_test.out")

# reg add|delete ...: a value that does not go in fails the test here; a key
# to delete may be missing.
function(reg)
    execute_process(COMMAND "${WINE}" reg ${ARGN} RESULT_VARIABLE status OUTPUT_FILE "${log}" ERROR_FILE "${log}.err"
        TIMEOUT 60)
    if(NOT status EQUAL 0 AND NOT ARGV0 STREQUAL "delete")
        file(READ "${log}.err" err)
        message(FATAL_ERROR "reg ${ARGN}: status ${status}\n${err}")
    endif()
endfunction()

function(expect kind name expected)
    execute_process(COMMAND "${WINE}" "${PROBE}" ${kind} ${name} OUTPUT_FILE "${log}" RESULT_VARIABLE status TIMEOUT 60)
    file(READ "${log}" out)
    string(STRIP "${out}" out)
    if(NOT status EQUAL 0 OR NOT out STREQUAL "[${expected}]")
        message(FATAL_ERROR "${kind} ${name}: got '${out}' (status ${status}), expected '[${expected}]'")
    endif()
endfunction()

string(REPEAT "a" 254 fits)
string(REPEAT "b" 255 tooLong)

reg(delete "${quorvex}" /f)
reg(delete "${converter}" /f)
expect(synth BankDir "")
expect(converter Help "")

# An empty argument would vanish in a list: this one call goes directly.
execute_process(COMMAND "${WINE}" reg add "${quorvex}" /v BankDir /t REG_SZ /d "" /f
    OUTPUT_FILE "${log}" ERROR_FILE "${log}.err" TIMEOUT 60)
expect(synth BankDir "")
reg(add "${quorvex}" /v BankDir /t REG_SZ /d "D:\\Banks" /f)
expect(synth BankDir "D:\\Banks")
reg(add "${quorvex}" /v BankDir /t REG_SZ /d "${fits}" /f)
expect(synth BankDir "${fits}")
reg(add "${quorvex}" /v BankDir /t REG_SZ /d "${tooLong}" /f)
expect(synth BankDir "")

# Names in any script come back as they are; the limit counts characters.
set(unicode "D:\\Banks Jörg Дмитрий 音色 🎹")
reg(add "${quorvex}" /v BankDir /t REG_SZ /d "${unicode}" /f)
expect(synth BankDir "${unicode}")
string(REPEAT "Ж" 254 fitsInCharacters)
string(REPEAT "Ж" 255 tooManyCharacters)
reg(add "${quorvex}" /v BankDir /t REG_SZ /d "${fitsInCharacters}" /f)
expect(synth BankDir "${fitsInCharacters}")
reg(add "${quorvex}" /v BankDir /t REG_SZ /d "${tooManyCharacters}" /f)
expect(synth BankDir "")

reg(add "${converter}" /v Help /t REG_SZ /d "C:\\help.pdf" /f)
expect(converter Help "C:\\help.pdf")
expect(synth Help "")  # the keys are separate

reg(delete "${quorvex}" /f)
reg(delete "${converter}" /f)
