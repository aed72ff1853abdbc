#include "swf/base/base_loadlib.h"

#include <dlfcn.h>

#include <string>

namespace swf {

// Extension modules are named without their suffix; this host's is ".so".
base_loadlib::base_loadlib(const char* name) {
  if (!name) return;
  std::string path = std::string(name) + ".so";
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

base_loadlib::~base_loadlib() {
  if (m_handle) dlclose(m_handle);
}

void* base_loadlib::get_function(const char* symbol) const {
  if (!m_handle || !symbol) return nullptr;
  return dlsym(m_handle, symbol);
}

}  // namespace swf
