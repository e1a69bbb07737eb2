// Asks the system to back a large buffer with large memory pages. Touching fresh memory for
// the first time costs a fault per page, and in a virtual machine each fault is dear: a
// buffer of many megabytes written once (a long reply) takes far fewer faults in large
// pages. Any module may use it for a buffer of its own that is about to be written.
#pragma once

#include <cstddef>

namespace ornifen::platform {

// Only a hint: the bytes and the buffer's owner stay as they are, and where the system has
// no large pages for it (or only a part of the buffer lines up with them) nothing changes.
void prefer_large_pages(void* data, std::size_t size);

}  // namespace ornifen::platform
