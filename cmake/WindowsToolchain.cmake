# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the
# posix-threads compilers, whose std::thread and std::mutex work).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsToolchain.cmake \
#         -DPH_WINDOWS_DEPS=<prefix of the cross-built libraries> ...
#
# scripts/windows.sh builds the libraries into build-win/third-party/prefix
# and passes that prefix; libraries and headers are looked up there and in
# MinGW's own tree only, never in the Linux system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PH_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${PH_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PH_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read the toolchain file again: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PH_WINDOWS_DEPS)
if(NOT PH_WINDOWS_DEPS AND DEFINED ENV{PH_WINDOWS_DEPS})
  set(PH_WINDOWS_DEPS $ENV{PH_WINDOWS_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${PH_MINGW_TRIPLE} ${PH_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the cross-built libraries' .pc files alone.
if(PH_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${PH_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
