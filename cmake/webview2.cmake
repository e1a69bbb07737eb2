# The WebView2 SDK of the Windows build, as scripts/windows-deps hands it over:
#   ORNIFEN_WEBVIEW2_INCLUDE  the package's header folder (WebView2.h)
#   ORNIFEN_WEBVIEW2_LOADER   the package's x64 WebView2Loader.dll, shipped beside the program
#   ORNIFEN_WEBVIEW2_MISSING  instead of both: why the SDK could not be had
# Defines the interface target webview2_sdk and ORNIFEN_WEBVIEW2_FOUND. The loader DLL is
# loaded at run time, so nothing links against it.
set(ORNIFEN_WEBVIEW2_FOUND OFF)
if(ORNIFEN_WEBVIEW2_INCLUDE AND EXISTS "${ORNIFEN_WEBVIEW2_INCLUDE}/WebView2.h"
   AND ORNIFEN_WEBVIEW2_LOADER AND EXISTS "${ORNIFEN_WEBVIEW2_LOADER}")
  set(ORNIFEN_WEBVIEW2_FOUND ON)
  # WebView2.h includes "EventToken.h", which mingw-w64 ships in lower case only.
  set(compat ${CMAKE_BINARY_DIR}/webview2-compat)
  file(CONFIGURE OUTPUT ${compat}/EventToken.h CONTENT "#include <eventtoken.h>\n")
  add_library(webview2_sdk INTERFACE)
  target_include_directories(webview2_sdk SYSTEM INTERFACE ${ORNIFEN_WEBVIEW2_INCLUDE} ${compat})
  # The SDK's header carries MSVC's pragmas.
  target_compile_options(webview2_sdk INTERFACE -Wno-unknown-pragmas)
elseif(ORNIFEN_WEBVIEW2_MISSING)
  message(STATUS "The window program is not built: ${ORNIFEN_WEBVIEW2_MISSING}")
else()
  message(STATUS "The window program is not built: no WebView2 SDK was given (scripts/windows-deps)")
endif()
