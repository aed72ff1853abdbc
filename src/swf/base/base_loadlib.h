// Host dynamic library loading behind a tiny wrapper (extension modules).
#pragma once

namespace swf {

class base_loadlib {
 public:
  explicit base_loadlib(const char* name);   // loads name + the host's suffix
  ~base_loadlib();
  base_loadlib(const base_loadlib&) = delete;
  base_loadlib& operator=(const base_loadlib&) = delete;

  bool  is_loaded() const { return m_handle != nullptr; }
  void* get_function(const char* symbol) const;   // null if absent or not loaded

 private:
  void* m_handle = nullptr;
};

}  // namespace swf
