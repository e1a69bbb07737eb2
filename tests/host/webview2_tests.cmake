# The WebView2 backend's window driven through the tests' own fake environment, under Wine
# with a display (the window is a real Win32 window). The fakes derive from stubs generated
# from the SDK's header at build time.
set(stubs ${CMAKE_CURRENT_BINARY_DIR}/webview2_stubs.h)
add_custom_command(
  OUTPUT ${stubs}
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/webview2_stubs.py
          ${ORNIFEN_WEBVIEW2_INCLUDE}/WebView2.h ${stubs}
          ICoreWebView2_4 ICoreWebView2Environment ICoreWebView2Controller ICoreWebView2Settings
          ICoreWebView2WebResourceRequestedEventArgs ICoreWebView2WebResourceRequest
          ICoreWebView2WebResourceResponse ICoreWebView2WebMessageReceivedEventArgs
          ICoreWebView2NavigationStartingEventArgs ICoreWebView2NewWindowRequestedEventArgs
          ICoreWebView2DownloadStartingEventArgs
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webview2_stubs.py ${ORNIFEN_WEBVIEW2_INCLUDE}/WebView2.h
  COMMENT "Generating the WebView2 test stubs"
  VERBATIM)

file(GLOB webview2_test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/probe-page/data/*)
ornifen_add_asset_store(webview2_test_store FOLDER ${CMAKE_CURRENT_SOURCE_DIR}/probe-page/data
                        FUNCTION ornifen::testing::webview2_asset_table
                        DEPENDS ${webview2_test_files})

add_executable(webview2_window_tests webview2_window_test.cpp ${stubs})
target_include_directories(webview2_window_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(webview2_window_tests PRIVATE WIN32_LEAN_AND_MEAN)
target_link_libraries(webview2_window_tests PRIVATE
  ornifen_host ornifen_platform webview2_sdk webview2_test_store nlohmann_json::nlohmann_json
  GTest::gtest_main ole32 user32)
add_test(NAME windows.webview2_window_tests
         COMMAND ${ORNIFEN_WINE_RUN} --display --fresh-prefix webview2_window_tests
                 $<TARGET_FILE:webview2_window_tests> --gtest_color=no)
set_tests_properties(windows.webview2_window_tests PROPERTIES LABELS windows TIMEOUT 300)
