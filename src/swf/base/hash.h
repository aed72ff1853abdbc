// Open-addressing hash map with chains that always start at their natural
// slot. Tables are powers of two, at least 16 slots, kept at most two thirds
// full; stored hash values are compared before keys.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

#include "swf/base/base_string.h"

namespace swf {

constexpr uint32_t HASH_REMOVED = 0xFFFFFFFFu;   // marks a removed entry

template <class K>
struct fixed_size_hash {
  uint32_t operator()(const K& key) const {
    unsigned char bytes[sizeof(K)];
    std::memcpy(bytes, &key, sizeof(K));
    uint32_t h = 5381;
    for (int i = int(sizeof(K)) - 1; i >= 0; --i) h = h * 65599u + bytes[i];
    return h;
  }
};

// For integer keys that come in runs (character ids 1, 2, 3 ...): the bits
// are mixed so that runs do not fill neighbouring slots, which would make
// every collision walk the whole run.
struct int_mix_hash {
  uint32_t operator()(int key) const {
    uint32_t h = uint32_t(key);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
  }
};

struct string_hash {
  uint32_t operator()(const base_string& key) const {
    uint32_t h = 5381;
    for (int i = key.size() - 1; i >= 0; --i) h = (h * 33u) ^ uint8_t(key[i]);
    return h;
  }
};

struct stringi_hash {
  uint32_t operator()(const base_string& key) const {
    uint32_t h = 5381;
    for (int i = key.size() - 1; i >= 0; --i) {
      uint8_t c = uint8_t(key[i]);
      if (c >= 'A' && c <= 'Z') c = uint8_t(c - 'A' + 'a');
      h = (h * 33u) ^ c;
    }
    return h;
  }
};

template <class K, class V, class H = fixed_size_hash<K>>
class hash {
 public:
  struct entry {
    int      next_in_chain = -2;   // -2 empty slot, -1 end of chain
    uint32_t hash_value = 0;       // HASH_REMOVED for a removed entry
    K first{};
    V second{};
    bool is_empty() const { return next_in_chain == -2; }
    bool is_live() const { return next_in_chain != -2 && hash_value != HASH_REMOVED; }
  };

  hash() = default;
  hash(const hash& o) { *this = o; }
  hash& operator=(const hash& o) {
    if (this == &o) return *this;
    clear();
    for (const entry& e : o) set(e.first, e.second);
    return *this;
  }
  ~hash() { clear(); }

  int size() const { return m_table ? m_table->entry_count : 0; }
  int table_size() const { return m_table ? m_table->size_mask + 1 : 0; }
  bool empty() const { return size() == 0; }

  void clear() {
    delete m_table;
    m_table = nullptr;
  }

  // Inserts or replaces.
  void set(const K& key, const V& value) {
    if (entry* e = find_entry(key)) e->second = value;
    else add(key, value);
  }

  // Inserts a key known to be absent.
  void add(const K& key, const V& value);

  bool get(const K& key, V* value) const {
    const entry* e = const_cast<hash*>(this)->find_entry(key);
    if (!e) return false;
    if (value) *value = e->second;
    return true;
  }
  V* find(const K& key) { entry* e = find_entry(key); return e ? &e->second : nullptr; }
  bool contains(const K& key) const { return get(key, nullptr); }

  bool erase(const K& key) {
    entry* e = find_entry(key);
    if (!e) return false;
    e->hash_value = HASH_REMOVED;
    e->first = K{};
    e->second = V{};
    m_table->entry_count--;
    m_table->removed_count++;
    return true;
  }

  // Rebuilds for the smallest power of two >= n (at least 16).
  void set_capacity(int n) {
    int wanted = 16;
    while (wanted < n) wanted *= 2;
    if (m_table && wanted == table_size()) return;
    rebuild(wanted);
  }

  class const_iterator {
   public:
    const_iterator(const hash* h, int i) : m_hash(h), m_index(i) { skip(); }
    const entry& operator*() const { return m_hash->m_table->entries[m_index]; }
    const entry* operator->() const { return &**this; }
    const_iterator& operator++() { ++m_index; skip(); return *this; }
    bool operator!=(const const_iterator& o) const { return m_index != o.m_index; }
   private:
    void skip() {
      int n = m_hash->table_size();
      while (m_index < n && !m_hash->m_table->entries[m_index].is_live()) ++m_index;
    }
    const hash* m_hash;
    int m_index;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, table_size()); }

 private:
  struct table {
    int entry_count = 0;
    int size_mask = 0;
    int removed_count = 0;   // slots held by removed entries
    entry* entries = nullptr;
    explicit table(int n) : size_mask(n - 1), entries(new entry[n]) {}
    ~table() { delete[] entries; }
  };

  static uint32_t compute_hash(const K& key) {
    uint32_t h = H()(key);
    return h == HASH_REMOVED ? uint32_t(-32769) : h;
  }

  entry* find_entry(const K& key);
  bool   insert_at(uint32_t h, const K& key, const V& value);
  void   rebuild(int new_size);

  table* m_table = nullptr;
};

template <class K, class V, class H>
typename hash<K, V, H>::entry* hash<K, V, H>::find_entry(const K& key) {
  if (!m_table) return nullptr;
  uint32_t h = compute_hash(key);
  int mask = m_table->size_mask;
  int index = int(h & uint32_t(mask));
  entry* e = &m_table->entries[index];
  if (e->is_empty()) return nullptr;
  if (e->is_live() && int(e->hash_value & uint32_t(mask)) != index) return nullptr;
  for (int steps = 0; steps <= mask; ++steps) {
    if (e->hash_value == h && e->first == key) return e;
    if (e->next_in_chain < 0) break;
    e = &m_table->entries[e->next_in_chain];
  }
  return nullptr;
}

template <class K, class V, class H>
void hash<K, V, H>::add(const K& key, const V& value) {
  if (!m_table) {
    rebuild(16);
  } else if (m_table->entry_count * 3 > table_size() * 2) {
    rebuild(table_size() * 2);
  } else if ((m_table->entry_count + m_table->removed_count) * 3 > table_size() * 2) {
    // Removed entries would eventually leave no empty slot to probe for.
    rebuild(table_size());
  }
  uint32_t h = compute_hash(key);
  if (!insert_at(h, key, value)) {
    rebuild(table_size());
    insert_at(h, key, value);
  }
}

// Returns false when the chains turned out inconsistent; the caller then
// rebuilds the table and tries again.
template <class K, class V, class H>
bool hash<K, V, H>::insert_at(uint32_t h, const K& key, const V& value) {
  table& t = *m_table;
  int mask = t.size_mask;
  int index = int(h & uint32_t(mask));
  entry& natural = t.entries[index];
  if (natural.is_empty() || natural.hash_value == HASH_REMOVED) {
    if (natural.is_empty()) natural.next_in_chain = -1;
    else t.removed_count--;
    natural.hash_value = h;
    natural.first = key;
    natural.second = value;
    t.entry_count++;
    return true;
  }
  int blank = index;
  for (int steps = 0;; ++steps) {
    blank = (blank + 1) & mask;
    if (t.entries[blank].is_empty()) break;
    if (steps > mask) return false;
  }
  int home = int(natural.hash_value & uint32_t(mask));
  if (home == index) {
    // Same chain: the old head moves away and the new entry leads to it.
    t.entries[blank] = std::move(natural);
    natural.next_in_chain = blank;
  } else {
    // Another chain passes through here: move its entry and relink it.
    int prev = home;
    for (int steps = 0; t.entries[prev].next_in_chain != index; ++steps) {
      prev = t.entries[prev].next_in_chain;
      if (prev < 0 || steps > mask) return false;
    }
    t.entries[blank] = std::move(natural);
    t.entries[prev].next_in_chain = blank;
    natural.next_in_chain = -1;
  }
  natural.hash_value = h;
  natural.first = key;
  natural.second = value;
  t.entry_count++;
  return true;
}

template <class K, class V, class H>
void hash<K, V, H>::rebuild(int new_size) {
  table* old = m_table;
  m_table = new table(new_size);
  if (!old) return;
  for (int i = 0; i <= old->size_mask; ++i) {
    entry& e = old->entries[i];
    if (e.is_live()) insert_at(e.hash_value, e.first, e.second);
  }
  delete old;
}

}  // namespace swf
