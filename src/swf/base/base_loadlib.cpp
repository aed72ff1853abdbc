#include "swf/base/base_loadlib.h"

#include <string>

#include "platform/Module.h"

namespace swf {

// Extension modules are named without their suffix; the host adds its own.
base_loadlib::base_loadlib(const char* name) {
  if (!name) return;
  m_handle = platform::loadModule(name);
}

base_loadlib::~base_loadlib() {
  if (m_handle) platform::unloadModule(static_cast<platform::Module*>(m_handle));
}

void* base_loadlib::get_function(const char* symbol) const {
  if (!m_handle || !symbol) return nullptr;
  return platform::moduleSymbol(static_cast<platform::Module*>(m_handle), symbol);
}

}  // namespace swf
