#include <pthread.h>
#include <unistd.h>

#include <string>

#include "platform/thread_name.h"

namespace ornifen::platform {

void name_current_thread(std::string_view name) {
  // On Linux the main thread's name is the name the whole process goes by in process lists
  // and system monitors; the main thread keeps the program's name there.
  if (gettid() == getpid()) return;
  // Linux keeps at most 15 characters and the terminating zero.
  const std::string text(name.substr(0, 15));
  pthread_setname_np(pthread_self(), text.c_str());
}

}  // namespace ornifen::platform
