#include <malloc.h>

#include "platform/free_memory.h"

namespace ornifen::platform {

void return_free_memory() {
  // The C run time's heap gives its unused regions back to the system.
  _heapmin();
}

}  // namespace ornifen::platform
