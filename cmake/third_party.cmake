# Where the install scripts put what they build from Debian's source packages
# (libpng and utf8proc for Windows, utf8proc for WebAssembly) and those
# sources: QVX_THIRD_PARTY_DIR, from the environment as the scripts read it,
# by default build/third_party in the source tree.
if(DEFINED ENV{QVX_THIRD_PARTY_DIR})
    set(QVX_THIRD_PARTY_DEFAULT $ENV{QVX_THIRD_PARTY_DIR})
else()
    set(QVX_THIRD_PARTY_DEFAULT ${PROJECT_SOURCE_DIR}/build/third_party)
endif()
set(QVX_THIRD_PARTY_DIR ${QVX_THIRD_PARTY_DEFAULT} CACHE PATH
    "Where the install scripts put the libraries built from Debian's source packages, and their sources")

# The target whose builds are used, as the scripts file them.
if(EMSCRIPTEN)
    set(QVX_THIRD_PARTY_TARGET wasm32-emscripten)
elseif(WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    set(QVX_THIRD_PARTY_TARGET i686-w64-mingw32)
elseif(WIN32)
    set(QVX_THIRD_PARTY_TARGET x86_64-w64-mingw32)
endif()
