# Run before the page's build: stops it with a clear message when `npm ci` has not run yet.
if(NOT EXISTS "${UI_DIR}/node_modules")
  message(FATAL_ERROR "The page's npm packages are not installed: run scripts/setup "
                      "(it runs `npm ci` in ui/) and build again.")
endif()
