# Writes a C++ source that holds the bytes of every migration script, exactly as stored.
# Run at build time:
#   cmake -DOUTPUT=<file.cpp> -DSCRIPTS=<a.sql;b.sql;...> -P embed_migrations.cmake
# A script named <version>_<words_with_underscores>.sql becomes the migration <version>
# whose description is the words separated by blanks.
cmake_minimum_required(VERSION 3.25)

set(definitions "")
set(entries "")
set(index 0)
list(SORT SCRIPTS)
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  if(NOT name MATCHES "^([0-9]+)_(.+)$")
    message(FATAL_ERROR "migration file name must be <version>_<description>.sql: ${script}")
  endif()
  set(version "${CMAKE_MATCH_1}")
  string(REPLACE "_" " " description "${CMAKE_MATCH_2}")
  file(READ "${script}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
  # The checksum is computed here, so that the program needs no digest code of its own.
  file(SHA384 "${script}" checksum)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," checksum "${checksum}")
  string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " checksum "${checksum}")
  string(APPEND definitions "constexpr char script_${index}[] = {\n    ${bytes}};\n")
  string(APPEND definitions "constexpr char checksum_${index}[] = {\n    ${checksum}};\n")
  string(APPEND entries
    "      {${version}, \"${description}\", std::string_view(script_${index}, sizeof script_${index}),\n"
    "       std::string_view(checksum_${index}, sizeof checksum_${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from migrations/*.sql at build time; do not edit.
#include \"database/migration_scripts.h\"

namespace ornifen::database {
namespace {

${definitions}
}  // namespace

std::span<const MigrationScript> migration_scripts() {
  static constexpr MigrationScript scripts[] = {
${entries}  };
  return scripts;
}

}  // namespace ornifen::database
")

# Rewrite only on change, so that an unchanged script rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
