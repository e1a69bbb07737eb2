#include <pthread.h>

#include <string>

#include "platform/thread_name.h"

namespace ornifen::platform {

void name_current_thread(std::string_view name) {
  // Linux keeps at most 15 characters and the terminating zero.
  const std::string text(name.substr(0, 15));
  pthread_setname_np(pthread_self(), text.c_str());
}

}  // namespace ornifen::platform
