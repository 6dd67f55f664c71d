# utf8proc, whose Unicode tables compare names (NFC and full case folding,
# support/name_folding.cpp): Debian's libutf8proc-dev natively; for Windows
# and WebAssembly a static build from Debian's source package, which
# scripts/install-unicode-deps.sh makes into QVX_THIRD_PARTY_DIR
# (cmake/third_party.cmake).
if(WIN32 OR EMSCRIPTEN)
    set(QVX_UTF8PROC_PREFIX ${QVX_THIRD_PARTY_DIR}/utf8proc/${QVX_THIRD_PARTY_TARGET})
    if(NOT EXISTS ${QVX_UTF8PROC_PREFIX}/lib/libutf8proc.a)
        message(FATAL_ERROR "No utf8proc for ${QVX_THIRD_PARTY_TARGET} in ${QVX_UTF8PROC_PREFIX}: "
                            "run scripts/install-unicode-deps.sh ${QVX_THIRD_PARTY_TARGET}")
    endif()
    add_library(qvx_utf8proc STATIC IMPORTED GLOBAL)
    set_target_properties(qvx_utf8proc PROPERTIES
        IMPORTED_LOCATION ${QVX_UTF8PROC_PREFIX}/lib/libutf8proc.a
        INTERFACE_INCLUDE_DIRECTORIES ${QVX_UTF8PROC_PREFIX}/include
        INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)  # no dllimport on Windows
else()
    find_path(QVX_UTF8PROC_INCLUDE_DIR utf8proc.h REQUIRED)
    find_library(QVX_UTF8PROC_LIBRARY utf8proc REQUIRED)
    add_library(qvx_utf8proc UNKNOWN IMPORTED GLOBAL)
    set_target_properties(qvx_utf8proc PROPERTIES
        IMPORTED_LOCATION ${QVX_UTF8PROC_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${QVX_UTF8PROC_INCLUDE_DIR})
endif()
