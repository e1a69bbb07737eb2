# Builds the page (`npm run build` in ui/), run by the build before the asset table is made:
#   cmake -DUI_DIR=<ui> -DNPM=<npm> -DINPUTS=<file listing the page's inputs> -P build_page.cmake
# Stops with a clear message when `npm ci` has not run yet. A page already built in ui/dist
# after its inputs last changed (by another build tree: the Windows one beside the normal one)
# is taken as it is.
if(NOT EXISTS "${UI_DIR}/node_modules")
  message(FATAL_ERROR "The page's npm packages are not installed: run scripts/setup "
                      "(it runs `npm ci` in ui/) and build again.")
endif()
# Beside the installed packages, so that a new `npm ci` forgets it, and outside ui/dist, whose
# every file is embedded.
set(built "${UI_DIR}/node_modules/.ornifen-page-built")
set(stale FALSE)
if(NOT EXISTS "${built}" OR NOT EXISTS "${UI_DIR}/dist/index.html")
  set(stale TRUE)
else()
  file(STRINGS "${INPUTS}" inputs)
  foreach(input ${inputs} "${UI_DIR}/node_modules/.ornifen-lock")
    # Also true when the times are equal.
    if(NOT EXISTS "${input}" OR "${input}" IS_NEWER_THAN "${built}")
      set(stale TRUE)
      break()
    endif()
  endforeach()
endif()
if(NOT stale)
  message(STATUS "The page in ui/dist is up to date")
  return()
endif()
file(REMOVE "${built}")
execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "npm run build in ui/ failed")
endif()
file(TOUCH "${built}")
