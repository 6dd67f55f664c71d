# minizip's unzip, which the core reads zip archives with: the same code in
# every build, compiled from the source of Debian's zlib (contrib/minizip,
# which scripts/install-deps.sh unpacks), over the system's zlib natively,
# libz-mingw-w64-dev's for Windows, and zlib's inflate compiled in for
# WebAssembly. (Debian's separate libminizip is an older minizip that misreads
# ZIP64 sizes on 64-bit systems.)
if(DEFINED ENV{QVX_THIRD_PARTY_DIR})
    set(QVX_ZLIB_PARENT $ENV{QVX_THIRD_PARTY_DIR})
else()
    set(QVX_ZLIB_PARENT ${PROJECT_SOURCE_DIR}/build/third_party)
endif()
file(GLOB QVX_ZLIB_CANDIDATES LIST_DIRECTORIES true "${QVX_ZLIB_PARENT}/src/zlib-*")
list(FILTER QVX_ZLIB_CANDIDATES EXCLUDE REGEX "\\.(tar|dsc)")
list(SORT QVX_ZLIB_CANDIDATES COMPARE NATURAL ORDER DESCENDING)
list(GET QVX_ZLIB_CANDIDATES 0 QVX_ZLIB_FOUND)
set(QVX_ZLIB_SOURCE "${QVX_ZLIB_FOUND}" CACHE PATH "The zlib source folder (with contrib/minizip)")
if(NOT EXISTS "${QVX_ZLIB_SOURCE}/contrib/minizip/unzip.c")
    message(FATAL_ERROR "No zlib source in ${QVX_ZLIB_PARENT}/src: run ./scripts/install-deps.sh")
endif()

enable_language(C)
set(QVX_UNZIP_DIR ${QVX_ZLIB_SOURCE}/contrib/minizip)
add_library(qvx_unzip STATIC ${QVX_UNZIP_DIR}/unzip.c ${QVX_UNZIP_DIR}/ioapi.c)
if(EMSCRIPTEN)
    target_sources(qvx_unzip PRIVATE
        ${QVX_ZLIB_SOURCE}/adler32.c ${QVX_ZLIB_SOURCE}/crc32.c ${QVX_ZLIB_SOURCE}/zutil.c
        ${QVX_ZLIB_SOURCE}/inflate.c ${QVX_ZLIB_SOURCE}/inftrees.c ${QVX_ZLIB_SOURCE}/inffast.c)
    target_include_directories(qvx_unzip SYSTEM PUBLIC ${QVX_ZLIB_SOURCE})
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
target_include_directories(qvx_unzip SYSTEM PUBLIC ${QVX_UNZIP_DIR})
