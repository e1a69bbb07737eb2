#include <sys/mman.h>

#include <cstdint>

#include "platform/large_pages.h"

namespace ornifen::platform {
namespace {

// The size of a transparent huge page on x86-64 and on arm64 with 4 KiB pages; only whole
// ones that lie inside the buffer are asked for.
constexpr std::uintptr_t large_page_size = std::uintptr_t{2} << 20;

}  // namespace

void prefer_large_pages(void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + large_page_size - 1) & ~(large_page_size - 1);
  const std::uintptr_t end = (start + size) & ~(large_page_size - 1);
  if (end <= first) return;
  // A kernel without transparent huge pages refuses the advice; the buffer works the same.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace ornifen::platform
