#include <fcntl.h>
#include <unistd.h>

#include "platform/standard_streams.h"

namespace ornifen::platform {

void attach_missing_standard_streams() {
  for (int stream = 0; stream <= 2; ++stream) {
    if (fcntl(stream, F_GETFD) != -1) continue;
    const int null_device = open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    // open() takes the lowest free descriptor, which is this stream's.
    if (null_device >= 0 && null_device != stream) {
      dup2(null_device, stream);
      close(null_device);
    }
  }
}

void write_line_ends_unchanged() {}

}  // namespace ornifen::platform
