#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#include "platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ornifen::platform {

void return_free_memory() {
#if defined(__GLIBC__)
  // Releases the free pages anywhere in the heap, not only those at the end of the main one.
  // The free block at the end of a thread's own arena stays: glibc shrinks that only on a
  // free of its own, past a threshold that it raises itself after a large block.
  malloc_trim(0);
#endif
}

}  // namespace ornifen::platform
