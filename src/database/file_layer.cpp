/*
 * Keeps the file layer's name behind one mutex, so any thread may set or read it.
 */
#include "database/file_layer.h"

#include <mutex>

namespace ornifen::database {
namespace {

std::mutex layer_mutex;
std::string layer_name;

}  // namespace

void use_file_layer(std::string name) {
  std::lock_guard lock(layer_mutex);
  layer_name = std::move(name);
}

std::string file_layer() {
  std::lock_guard lock(layer_mutex);
  // Returns a copy made under the lock, never a reference to the shared text.
  return layer_name;
}

}  // namespace ornifen::database
