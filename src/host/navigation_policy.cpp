#include "host/navigation_policy.h"

#include "host/app_origin.h"

namespace ornifen::host {

bool may_show_in_main_frame(std::string_view uri, std::string_view origin) {
  return is_app_origin(uri, origin);
}

}  // namespace ornifen::host
