// Assembles the compiled-in context the start-up hands the host: configuration, package
// information, window icon, the embedded page files and the access-control data.
#pragma once

#include "host/app_context.h"

namespace ornifen {

host::AppContext assemble_app_context();

}  // namespace ornifen
