# utf8proc, whose Unicode tables compare names (NFC and full case folding,
# support/name_folding.cpp): Debian's libutf8proc-dev natively; for Windows
# and WebAssembly a static build from Debian's source package, which
# scripts/install-unicode-deps.sh makes into QVX_THIRD_PARTY_DIR.
if(DEFINED ENV{QVX_THIRD_PARTY_DIR})
    set(QVX_THIRD_PARTY_DEFAULT $ENV{QVX_THIRD_PARTY_DIR})
else()
    set(QVX_THIRD_PARTY_DEFAULT ${PROJECT_SOURCE_DIR}/build/third_party)
endif()
set(QVX_THIRD_PARTY_DIR ${QVX_THIRD_PARTY_DEFAULT} CACHE PATH
    "Where the install scripts put the libraries built from Debian's source packages, and their sources")

if(WIN32 OR EMSCRIPTEN)
    if(EMSCRIPTEN)
        set(QVX_UTF8PROC_TARGET wasm32-emscripten)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
        set(QVX_UTF8PROC_TARGET i686-w64-mingw32)
    else()
        set(QVX_UTF8PROC_TARGET x86_64-w64-mingw32)
    endif()
    set(QVX_UTF8PROC_PREFIX ${QVX_THIRD_PARTY_DIR}/utf8proc/${QVX_UTF8PROC_TARGET})
    if(NOT EXISTS ${QVX_UTF8PROC_PREFIX}/lib/libutf8proc.a)
        message(FATAL_ERROR "No utf8proc for ${QVX_UTF8PROC_TARGET} in ${QVX_UTF8PROC_PREFIX}: "
                            "run scripts/install-unicode-deps.sh ${QVX_UTF8PROC_TARGET}")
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
