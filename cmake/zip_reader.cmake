# minizip, which the core reads zip archives with (and the page writes its
# zip with): the same code in every build, compiled from the source of
# Debian's zlib (contrib/minizip), which scripts/install-deps.sh and
# scripts/install-web-deps.sh unpack. It runs over the system's zlib
# natively, libz-mingw-w64-dev's for Windows, and zlib compiled from the same
# source for WebAssembly. (Debian's separate libminizip is an older minizip
# that misreads ZIP64 sizes on 64-bit systems.) QVX_THIRD_PARTY_DIR:
# cmake/third_party.cmake.
file(GLOB QVX_ZLIB_CANDIDATES LIST_DIRECTORIES true "${QVX_THIRD_PARTY_DIR}/src/zlib-*")
list(FILTER QVX_ZLIB_CANDIDATES EXCLUDE REGEX "\\.(tar|dsc)")
if(NOT QVX_ZLIB_CANDIDATES)
    message(FATAL_ERROR "No zlib source in ${QVX_THIRD_PARTY_DIR}/src: run ./scripts/install-deps.sh")
endif()
list(SORT QVX_ZLIB_CANDIDATES COMPARE NATURAL ORDER DESCENDING)
list(GET QVX_ZLIB_CANDIDATES 0 QVX_ZLIB_FOUND)
set(QVX_ZLIB_SOURCE "${QVX_ZLIB_FOUND}" CACHE PATH "The zlib source folder (with contrib/minizip)")
if(NOT EXISTS "${QVX_ZLIB_SOURCE}/contrib/minizip/unzip.c")
    message(FATAL_ERROR "No zlib source in ${QVX_ZLIB_SOURCE}: run ./scripts/install-deps.sh")
endif()

enable_language(C)
set(QVX_MINIZIP_DIR ${QVX_ZLIB_SOURCE}/contrib/minizip)
add_library(qvx_unzip STATIC ${QVX_MINIZIP_DIR}/unzip.c ${QVX_MINIZIP_DIR}/ioapi.c)
if(EMSCRIPTEN)
    add_library(qvx_zlib STATIC
        ${QVX_ZLIB_SOURCE}/adler32.c ${QVX_ZLIB_SOURCE}/crc32.c ${QVX_ZLIB_SOURCE}/zutil.c
        ${QVX_ZLIB_SOURCE}/inflate.c ${QVX_ZLIB_SOURCE}/inftrees.c ${QVX_ZLIB_SOURCE}/inffast.c
        ${QVX_ZLIB_SOURCE}/deflate.c ${QVX_ZLIB_SOURCE}/trees.c)
    target_compile_options(qvx_zlib PRIVATE -O3 -w)
    target_include_directories(qvx_zlib SYSTEM PUBLIC ${QVX_ZLIB_SOURCE})
    target_link_libraries(qvx_unzip PUBLIC qvx_zlib)
elseif(WIN32)
    find_library(QVX_MINGW_ZLIB NAMES libz.a z REQUIRED)
    target_link_libraries(qvx_unzip PUBLIC ${QVX_MINGW_ZLIB})
else()
    find_package(ZLIB REQUIRED)
    target_link_libraries(qvx_unzip PUBLIC ZLIB::ZLIB)
    set_target_properties(qvx_unzip PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
# Encrypted entries are refused before they are opened.
target_compile_definitions(qvx_unzip PRIVATE NOUNCRYPT)
target_compile_options(qvx_unzip PRIVATE -O2 -w)
target_include_directories(qvx_unzip SYSTEM PUBLIC ${QVX_MINIZIP_DIR})
