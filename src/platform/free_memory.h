// Hands the heap's free memory back to the system. The window host calls it once a large
// reply has gone to the page: the memory its making took is free then, but the C library
// keeps it for later allocations, and an idle program would go on holding it.
#pragma once

namespace ornifen::platform {

void return_free_memory();

}  // namespace ornifen::platform
