#include <malloc.h>

#include "platform/free_memory.h"

namespace ornifen::platform {

// The C run time's threads share the process heap already.
void share_one_heap() {}

void return_free_memory() {
  // The C run time's heap gives its unused regions back to the system.
  _heapmin();
}

}  // namespace ornifen::platform
