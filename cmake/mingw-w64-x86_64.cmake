# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads). Programs built here
# run on the build machine under Wine (cmake/wine-run): the build's generators and the tests.
#   ORNIFEN_WINDOWS_DEPS  the install prefix made by scripts/windows-deps (libraries and
#                         headers for Windows); nothing of the build machine's own
#                         libraries or headers is used.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORNIFEN_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(ORNIFEN_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${ORNIFEN_WINDOWS_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${ORNIFEN_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The C and C++ run-time libraries are linked in, so the programs need no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
