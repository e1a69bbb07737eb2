// A graphical program, started without standard handles by the platform tests: attaches the
// standard streams as the program's entry does, opens a file, writes a line to standard output and
// exits with 0 when the line went to the null device, 1 when it landed in the file, 2 when the
// standard handles are still missing. The file's path is the first argument.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  ornifen::platform::attach_missing_standard_streams();
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 2;
  }
  const int file = ::_open(argv[1], _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0666);
  if (file < 0) return 3;
  std::fputs("a line for standard output\n", stdout);
  std::fflush(stdout);
  ::_close(file);
  std::FILE* written = std::fopen(argv[1], "rb");
  if (written == nullptr) return 3;
  const bool empty = std::fgetc(written) == EOF;
  std::fclose(written);
  return empty ? 0 : 1;
}
