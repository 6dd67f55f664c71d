# Windows' version information for each of our programs and modules, so that
# Explorer's Details tab, the list of programs and a host can tell one
# release from another: the project's version, in the numbers and texts a
# version resource holds, with the product's name, maker and copyright.
#
# qvx_add_version_resource(TARGET DESCRIPTION)
# DESCRIPTION: what Explorer shows as the file's description.

set(QVX_PRODUCT_NAME "QVX Repatch Converter")
# The maker, as the plug-in names itself to hosts.
set(QVX_COMPANY "Tesmar")
set(QVX_COPYRIGHT "Copyright 2026 the QVX Repatch Converter developers")

if(WIN32)
    enable_language(RC)
endif()

function(qvx_add_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(QVX_FILE_TYPE VFT_APP)
        set(suffix ".exe")
    else()
        set(QVX_FILE_TYPE VFT_DLL)
        set(suffix ".dll")
    endif()
    set(QVX_FILE_DESCRIPTION "${description}")
    set(QVX_ORIGINAL_FILE_NAME "${target}${suffix}")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file(${PROJECT_SOURCE_DIR}/resources/version_info.rc.in "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    # For the test that reads it back.
    set_target_properties(${target} PROPERTIES QVX_FILE_DESCRIPTION "${description}")
endfunction()
