// A seam for the tests below SQL: the SQLite file layer (VFS) through which the connections
// opened from now on reach their files. The program never names one, so its connections use
// SQLite's default layer; the native tests name a layer of their own that fails chosen reads,
// writes, syncs and truncates. Usable from any thread; the connection's open consults it.
#pragma once

#include <string>

namespace ornifen::database {

// `name` is that of a layer registered with SQLite; the empty text means SQLite's default.
void use_file_layer(std::string name);
// The layer that a connection opened now uses; empty for the default.
std::string file_layer();

}  // namespace ornifen::database
