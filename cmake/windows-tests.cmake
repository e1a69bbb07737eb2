# Tests of the Windows build, run under Wine (cmake/wine-run). Each test program runs as one
# test, all its cases in one Wine process (a Wine start costs far more than a case), in a
# Wine prefix of its own, made fresh for each run, so that its roaming application-data
# folder is its own. Included by tests/CMakeLists.txt after GoogleTest, whose discovery this
# replaces: discovering cases would start Wine at build time and once per case.
set(ORNIFEN_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine-run)

function(gtest_discover_tests target)
  add_test(NAME windows.${target}
           COMMAND ${ORNIFEN_WINE_RUN} --fresh-prefix ${target} $<TARGET_FILE:${target}>
                   --gtest_color=no)
  set_tests_properties(windows.${target} PROPERTIES LABELS windows TIMEOUT 300)
endfunction()
