#include "platform/large_pages.h"

namespace ornifen::platform {

// Windows gives large pages only to a fresh allocation made with a privilege that a user's
// program does not hold, never to heap memory already allocated: the hint does nothing.
void prefer_large_pages(void*, std::size_t) {}

}  // namespace ornifen::platform
