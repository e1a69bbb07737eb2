// Keeps the program's heap from holding memory that it no longer uses. The entry calls
// share_one_heap() first thing, before any thread starts; the window host calls
// return_free_memory() once a large reply has gone to the page: the memory its making took is
// free then, but the C library keeps it for later allocations, and an idle program would go
// on holding it.
#pragma once

namespace ornifen::platform {

// Lets every thread allocate from the one heap that return_free_memory() can empty.
void share_one_heap();

void return_free_memory();

}  // namespace ornifen::platform
