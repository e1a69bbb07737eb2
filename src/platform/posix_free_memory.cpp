#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#include "platform/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ornifen::platform {

void return_free_memory() {
#if defined(__GLIBC__)
  // Releases the free pages of every arena, not only those at the top of the main heap.
  malloc_trim(0);
#endif
}

}  // namespace ornifen::platform
