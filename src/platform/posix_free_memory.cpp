#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#include "platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ornifen::platform {

void share_one_heap() {
#if defined(__GLIBC__)
  // glibc gives busy threads arenas of their own, and never shrinks the free block at the end
  // of such an arena on request: the worker threads that read and write a large reply would
  // keep tens of megabytes after it. Their work is handed from one to the next rather than
  // done side by side, so one arena costs them no waiting worth measuring.
  mallopt(M_ARENA_MAX, 1);
#endif
}

void return_free_memory() {
#if defined(__GLIBC__)
  // Releases the free pages anywhere in the heap, not only those at its end.
  malloc_trim(0);
#endif
}

}  // namespace ornifen::platform
