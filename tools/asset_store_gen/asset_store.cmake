# ornifen_add_asset_store(<target> FOLDER <dir> FUNCTION <qualified name> [DEPENDS <files>...])
#
# Generates an asset table from every file under <dir> and builds it into the static library
# <target>, which defines `const ornifen::assets::AssetTable& <qualified name>()`. DEPENDS
# names what must be up to date before <dir> is read (the files of a fixture folder, or the
# stamp of the page's build).
#
# A cross-build runs the generator it builds under the toolchain's emulator (Wine), unless
# ORNIFEN_BUILD_MACHINE_ASSET_STORE_GEN names the generator of a build for the build machine,
# as scripts/build gives it (the normal build's).
function(ornifen_add_asset_store target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;FUNCTION" "DEPENDS")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(generator asset_store_gen)
  if(CMAKE_CROSSCOMPILING AND ORNIFEN_BUILD_MACHINE_ASSET_STORE_GEN)
    set(generator ${ORNIFEN_BUILD_MACHINE_ASSET_STORE_GEN})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${generator} ${arg_FOLDER} ${output} ${arg_FUNCTION}
    DEPENDS ${generator} ${arg_DEPENDS}
    COMMENT "Generating the asset table ${target} from ${arg_FOLDER}"
    VERBATIM)
  add_library(${target} STATIC ${output})
  target_link_libraries(${target} PUBLIC ornifen_assets)
endfunction()
