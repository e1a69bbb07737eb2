// Inside the database module only: the migration scripts compiled into the program from
// migrations/*.sql (the source is generated at build time), ascending by version.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ornifen::database {

struct MigrationScript {
  std::int64_t version;
  std::string_view description;
  std::string_view sql;       // the file's bytes, unchanged
  std::string_view checksum;  // SHA-384 of those bytes (48 bytes), taken at build time
};

std::span<const MigrationScript> migration_scripts();

}  // namespace ornifen::database
