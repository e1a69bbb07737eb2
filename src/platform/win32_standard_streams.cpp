#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/standard_streams.h"

namespace ornifen::platform {
namespace {

constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

bool is_open(int descriptor) {
  const intptr_t handle = ::_get_osfhandle(descriptor);
  return handle != -1 && handle != -2;
}

}  // namespace

void attach_missing_standard_streams() {
  // A graphical program started from the desktop has no standard handles at all, and the C
  // library leaves descriptors 0 to 2 free: the next file it opens would take one of them.
  for (int stream = 0; stream <= 2; ++stream) {
    if (is_open(stream)) continue;
    const int null_device = ::_open("NUL", stream == 0 ? _O_RDONLY : _O_WRONLY);
    if (null_device < 0) continue;
    if (null_device != stream) {
      ::_dup2(null_device, stream);
      ::_close(null_device);
    }
    ::SetStdHandle(kStandardHandles[stream], reinterpret_cast<HANDLE>(::_get_osfhandle(stream)));
  }
}

void write_line_ends_unchanged() {
  // Text mode would turn every "\n" into "\r\n"; the program's lines end in "\n" on every
  // system, as the readers of its output (the tests, the page's bridge) expect.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

}  // namespace ornifen::platform
