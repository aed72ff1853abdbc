// Intrusive reference counting with weak references.
//
//   ref_counted    count starts at 0; the last drop_ref deletes the object
//   gc_ptr<T>      strong pointer
//   weak_ptr<T>    reads as null once its target has been destroyed
//   weak_proxy     the shared liveness record behind weak pointers
#pragma once

namespace swf {

class weak_proxy {
 public:
  void add_ref() { ++m_ref_count; }
  void drop_ref();                       // frees the proxy at 0
  bool is_alive() const { return m_alive; }
  void notify_object_died() { m_alive = false; }

 private:
  int  m_ref_count = 0;
  bool m_alive = true;
};

class weak_pointee_mixin {
 public:
  weak_pointee_mixin() = default;
  weak_pointee_mixin(const weak_pointee_mixin&) {}   // a copy gets its own proxy
  weak_pointee_mixin& operator=(const weak_pointee_mixin&) { return *this; }
  ~weak_pointee_mixin();
  weak_proxy* get_weak_proxy();          // created on first demand

 private:
  weak_proxy* m_proxy = nullptr;
};

class gc_object_generic_base {
 public:
  virtual ~gc_object_generic_base() = default;
};
class gc_object_collector_base : public gc_object_generic_base {};
class gc_object_base : public gc_object_collector_base {};

class ref_counted : public gc_object_base, public weak_pointee_mixin {
 public:
  ref_counted() = default;
  ref_counted(const ref_counted&) : gc_object_base(), weak_pointee_mixin() {}
  ref_counted& operator=(const ref_counted&) { return *this; }

  void add_ref() const { ++m_ref_count; }
  void drop_ref() const;                 // deletes the object when it was 1
  int  get_ref_count() const { return m_ref_count; }

 private:
  mutable int m_ref_count = 0;
};

template <class T>
class gc_ptr {
 public:
  gc_ptr() = default;
  gc_ptr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->add_ref(); }
  gc_ptr(const gc_ptr& o) : gc_ptr(o.m_ptr) {}
  template <class U>
  gc_ptr(const gc_ptr<U>& o) : gc_ptr(o.get()) {}
  gc_ptr(gc_ptr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
  ~gc_ptr() { if (m_ptr) m_ptr->drop_ref(); }

  gc_ptr& operator=(T* p) { set(p); return *this; }
  gc_ptr& operator=(const gc_ptr& o) { set(o.m_ptr); return *this; }
  gc_ptr& operator=(gc_ptr&& o) noexcept {
    if (this != &o) {
      T* old = m_ptr;
      m_ptr = o.m_ptr;
      o.m_ptr = nullptr;
      if (old) old->drop_ref();
    }
    return *this;
  }

  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  bool operator==(const T* p) const { return m_ptr == p; }
  bool operator==(const gc_ptr& o) const { return m_ptr == o.m_ptr; }

 private:
  // The new object gains its reference before the old one loses its, so
  // reassigning an object that only this pointer keeps alive is safe.
  void set(T* p) {
    if (p == m_ptr) return;
    if (p) p->add_ref();
    T* old = m_ptr;
    m_ptr = p;
    if (old) old->drop_ref();
  }
  T* m_ptr = nullptr;
};

template <class T>
class weak_ptr {
 public:
  weak_ptr() = default;
  weak_ptr(T* p) { set(p); }
  weak_ptr(const gc_ptr<T>& p) { set(p.get()); }
  weak_ptr(const weak_ptr& o) { set(o.get()); }
  ~weak_ptr() { set(nullptr); }
  weak_ptr& operator=(T* p) { set(p); return *this; }
  weak_ptr& operator=(const gc_ptr<T>& p) { set(p.get()); return *this; }
  weak_ptr& operator=(const weak_ptr& o) { if (this != &o) set(o.get()); return *this; }

  // A dead target reads as null (and the proxy is let go).
  T* get() const {
    if (m_proxy && !m_proxy->is_alive()) {
      m_proxy->drop_ref();
      m_proxy = nullptr;
      m_ptr = nullptr;
    }
    return m_ptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  void set(T* p) {
    if (m_proxy) m_proxy->drop_ref();
    m_proxy = nullptr;
    m_ptr = p;
    if (p) {
      m_proxy = p->get_weak_proxy();
      m_proxy->add_ref();
    }
  }
  mutable weak_proxy* m_proxy = nullptr;
  mutable T* m_ptr = nullptr;
};

}  // namespace swf
