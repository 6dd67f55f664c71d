# The libraries that read the zip methods past Deflate (conversion/
# zip_methods.cpp): bzip2, liblzma and Zstandard. Debian's -dev packages
# natively; for Windows and WebAssembly, liblzma and libzstd as static builds
# from Debian's source packages, which scripts/install-compression-deps.sh
# makes into QVX_THIRD_PARTY_DIR (cmake/third_party.cmake), and bzip2
# compiled here from its source package, which the same script unpacks.
add_library(qvx_compression INTERFACE)
if(WIN32 OR EMSCRIPTEN)
    foreach(library liblzma libzstd)
        set(prefix ${QVX_THIRD_PARTY_DIR}/${library}/${QVX_THIRD_PARTY_TARGET})
        if(NOT EXISTS ${prefix}/lib/${library}.a)
            message(FATAL_ERROR "No ${library} for ${QVX_THIRD_PARTY_TARGET} in ${prefix}: "
                                "run scripts/install-compression-deps.sh ${QVX_THIRD_PARTY_TARGET}")
        endif()
        add_library(qvx_${library} STATIC IMPORTED GLOBAL)
        set_target_properties(qvx_${library} PROPERTIES
            IMPORTED_LOCATION ${prefix}/lib/${library}.a
            INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
    endforeach()
    # No dllimport on Windows.
    set_target_properties(qvx_liblzma PROPERTIES INTERFACE_COMPILE_DEFINITIONS LZMA_API_STATIC)

    file(GLOB QVX_BZIP2_CANDIDATES LIST_DIRECTORIES true "${QVX_THIRD_PARTY_DIR}/src/bzip2-*")
    list(FILTER QVX_BZIP2_CANDIDATES EXCLUDE REGEX "\\.(tar|dsc)")
    if(NOT QVX_BZIP2_CANDIDATES)
        message(FATAL_ERROR "No bzip2 source in ${QVX_THIRD_PARTY_DIR}/src: "
                            "run scripts/install-compression-deps.sh ${QVX_THIRD_PARTY_TARGET}")
    endif()
    list(SORT QVX_BZIP2_CANDIDATES COMPARE NATURAL ORDER DESCENDING)
    list(GET QVX_BZIP2_CANDIDATES 0 QVX_BZIP2_SOURCE)
    enable_language(C)
    add_library(qvx_bzip2 STATIC
        ${QVX_BZIP2_SOURCE}/bzlib.c ${QVX_BZIP2_SOURCE}/decompress.c ${QVX_BZIP2_SOURCE}/huffman.c
        ${QVX_BZIP2_SOURCE}/crctable.c ${QVX_BZIP2_SOURCE}/randtable.c
        ${QVX_BZIP2_SOURCE}/compress.c ${QVX_BZIP2_SOURCE}/blocksort.c)
    target_compile_options(qvx_bzip2 PRIVATE -O2 -w)
    target_include_directories(qvx_bzip2 SYSTEM PUBLIC ${QVX_BZIP2_SOURCE})
    target_link_libraries(qvx_compression INTERFACE qvx_bzip2 qvx_liblzma qvx_libzstd)
else()
    find_package(BZip2 REQUIRED)
    find_package(LibLZMA REQUIRED)
    find_path(QVX_ZSTD_INCLUDE_DIR zstd.h REQUIRED)
    find_library(QVX_ZSTD_LIBRARY zstd REQUIRED)
    add_library(qvx_libzstd UNKNOWN IMPORTED GLOBAL)
    set_target_properties(qvx_libzstd PROPERTIES
        IMPORTED_LOCATION ${QVX_ZSTD_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${QVX_ZSTD_INCLUDE_DIR})
    target_link_libraries(qvx_compression INTERFACE BZip2::BZip2 LibLZMA::LibLZMA qvx_libzstd)
endif()
