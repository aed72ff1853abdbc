/*
 * Frees a weak_proxy when its last holder lets go, and deletes a ref_counted object at count zero.
 * The object's own reference keeps its proxy alive, and its destructor marks the proxy dead before
 * releasing it.
 */
#include "swf/base/ref_counted.h"

namespace swf {

void weak_proxy::drop_ref() {
  if (--m_ref_count <= 0) delete this;
}

weak_pointee_mixin::~weak_pointee_mixin() {
  if (m_proxy) {
    m_proxy->notify_object_died();
    m_proxy->drop_ref();
  }
}

weak_proxy* weak_pointee_mixin::get_weak_proxy() {
  if (!m_proxy) {
    m_proxy = new weak_proxy;
    // This reference belongs to the object itself. Each weak_ptr adds its own.
    m_proxy->add_ref();
  }
  return m_proxy;
}

void ref_counted::drop_ref() const {
  if (--m_ref_count == 0) delete this;
}

}  // namespace swf
