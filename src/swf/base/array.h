// Growable array. Capacity becomes n + n/2 whenever a resize to n finds the
// block too small or less than half used; resizing to 0 frees the block.
#pragma once
#include <cstdlib>
#include <new>
#include <utility>

namespace swf {

// Elements live in a malloc'd block. Slots below m_size are constructed, and slots from m_size up
// to m_capacity are raw memory. Reallocation move-constructs each surviving element into the new
// block.
template <class T>
class array {
 public:
  array() = default;
  array(const array& o) { *this = o; }
  array(array&& o) noexcept { swap(o); }
  ~array() { resize(0); }

  // Copies by resize and then assignment, so each element is default-constructed before it is
  // assigned.
  array& operator=(const array& o) {
    if (this == &o) return *this;
    resize(0);
    resize(o.m_size);
    for (int i = 0; i < m_size; ++i) m_data[i] = o.m_data[i];
    return *this;
  }
  array& operator=(array&& o) noexcept {
    if (this != &o) {
      resize(0);
      swap(o);
    }
    return *this;
  }

  int  size() const { return m_size; }
  int  capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  T&       operator[](int i) { return m_data[i]; }
  const T& operator[](int i) const { return m_data[i]; }
  T&       back() { return m_data[m_size - 1]; }
  const T& back() const { return m_data[m_size - 1]; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }

  void push_back(const T& v) {
    T copy(v);   // v may live in this array
    resize(m_size + 1);
    m_data[m_size - 1] = std::move(copy);
  }
  void push_back(T&& v) {
    T moved(std::move(v));
    resize(m_size + 1);
    m_data[m_size - 1] = std::move(moved);
  }
  // resize may shrink the block when popping. With size 10 and capacity 15, popping down to 7
  // moves the elements into a block of 10.
  void pop_back() { if (m_size > 0) resize(m_size - 1); }
  void clear() { resize(0); }

  // An out-of-range index is ignored. Later elements shift down by one through move assignment.
  void remove(int index) {
    if (index < 0 || index >= m_size) return;
    for (int i = index; i + 1 < m_size; ++i) m_data[i] = std::move(m_data[i + 1]);
    resize(m_size - 1);
  }
  void insert(int index, const T& v) {
    // index may equal m_size to append. v is copied first because it may live in this array.
    if (index < 0 || index > m_size) return;
    T copy(v);
    resize(m_size + 1);
    for (int i = m_size - 1; i > index; --i) m_data[i] = std::move(m_data[i - 1]);
    m_data[index] = std::move(copy);
  }

  // Elements from n up are destroyed first, and new ones are default-constructed. Growing from 4
  // to 5 with capacity 4 reallocates to capacity 7.
  void resize(int n) {
    if (n < 0) n = 0;
    for (int i = n; i < m_size; ++i) m_data[i].~T();
    if (n == 0) {
      std::free(m_data);
      m_data = nullptr;
      m_size = m_capacity = 0;
      return;
    }
    // live is the smaller of the old and new sizes, so only elements that survive are moved.
    if (m_capacity < n || m_capacity / 2 >= n) reallocate(n + n / 2, n < m_size ? n : m_size);
    for (int i = m_size; i < n; ++i) new (m_data + i) T();
    m_size = n;
  }

  void swap(array& o) noexcept {
    std::swap(m_data, o.m_data);
    std::swap(m_size, o.m_size);
    std::swap(m_capacity, o.m_capacity);
  }

 private:
  void reallocate(int capacity, int live) {
    T* block = static_cast<T*>(std::malloc(sizeof(T) * size_t(capacity)));
    // A failed allocation aborts the process instead of throwing.
    if (!block) std::abort();
    for (int i = 0; i < live; ++i) {
      new (block + i) T(std::move(m_data[i]));
      m_data[i].~T();
    }
    std::free(m_data);
    m_data = block;
    m_capacity = capacity;
  }

  T*  m_data = nullptr;
  int m_size = 0;
  int m_capacity = 0;
};

}  // namespace swf
