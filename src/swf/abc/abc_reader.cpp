// Reading an ABC block. Every read goes through one cursor bounded by the
// block's size; the first failure latches and the block is refused.
#include <cstring>

#include "swf/abc/abc_def.h"
#include "swf/abc/abc_listing.h"
#include "swf/base/log.h"

namespace swf {
namespace {

// A bounded cursor over one ABC block. fail records only the first reason and its position, then
// moves the position to the end. Every later read then fails at once and returns 0, so callers can
// run a whole sequence of reads and check ok() once.
class abc_cursor {
 public:
  abc_cursor(const uint8_t* data, int size) : m_data(data), m_size(size) {}

  bool ok() const { return m_error == nullptr; }
  const char* error() const { return m_error; }
  int position() const { return m_pos; }
  int remaining() const { return m_size - m_pos; }
  // Jumping to m_size makes remaining() zero. After that, count() refuses any nonzero count and
  // bytes()/string() refuse any nonempty run.
  void fail(const char* why) {
    if (!m_error) {
      m_error = why;
      m_error_pos = m_pos;
    }
    m_pos = m_size;
  }
  int error_position() const { return m_error_pos; }

  uint8_t u8() {
    if (m_pos >= m_size) {
      fail("unexpected end of block");
      return 0;
    }
    return m_data[m_pos++];
  }
  // Little-endian: the low byte comes first. It is read in a separate statement so that the two
  // reads happen in a fixed order.
  uint16_t u16() {
    uint16_t lo = u8();
    return uint16_t(lo | (u8() << 8));
  }
  uint32_t u32() {
    uint32_t v = 0;
    if (!abc_read_u32(m_data, m_size, &m_pos, &v)) fail("unexpected end of block");
    return v;
  }
  // A u30 used as a count or index; values past 2^30 are malformed.
  int u30() {
    // For example, an encoded 0x3FFFFFFF is returned, but 0x40000000 fails and yields 0.
    uint32_t v = u32();
    if (v >= (1u << 30)) {
      fail("u30 value out of range");
      return 0;
    }
    return int(v);
  }
  // The u32 bits are read as signed; for example, 0xFFFFFFFF gives -1.
  int32_t s32() { return int32_t(u32()); }
  // Eight bytes, least significant first, are assembled into a 64-bit pattern. memcpy then
  // reinterprets that pattern as a double without breaking aliasing rules.
  double d64() {
    uint8_t bytes[8];
    for (uint8_t& b : bytes) b = u8();
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A count of entries that each take at least min_bytes: more than the
  // bytes left can hold is refused before anything is allocated.
  int count(int min_bytes = 1) {
    // Example: a count of 10 with min_bytes 8 needs 80 bytes, so with 50 left it fails. The
    // product is taken in 64 bits because n can approach 2^30.
    int n = u30();
    if (ok() && int64_t(n) * min_bytes > remaining()) {
      fail("count larger than the block");
      return 0;
    }
    return n;
  }
  // A pool count: 0 and 1 both mean an empty pool (entry 0 is implicit).
  int pool_count(int min_bytes = 1) {
    // Example: an encoded 4 gives 3. The caller sizes its pool to 4 and reads indices 1 to 3.
    int n = count(min_bytes);
    return n > 0 ? n - 1 : 0;
  }
  // An index that must be below limit (allow_zero: 0 is "none").
  int index(int limit, const char* what) {
    // Zero has no special meaning here. It passes whenever limit is above zero, which holds for
    // every pool because the pools include entry 0.
    int i = u30();
    if (ok() && i >= limit) fail(what);
    return i;
  }
  // The length is checked against the bytes left before resizing, so a bad length never allocates.
  void bytes(array<uint8_t>* out, int n) {
    if (n > remaining()) {
      fail("byte run past the end of the block");
      return;
    }
    out->resize(n);
    if (n) std::memcpy(&(*out)[0], m_data + m_pos, size_t(n));
    m_pos += n;
  }
  // The string is prefixed by its u30 length and is not NUL-terminated in the data, so it is
  // copied by length.
  void string(base_string* out) {
    int n = u30();
    if (n > remaining()) {
      fail("string past the end of the block");
      return;
    }
    *out = base_string(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
  }

 private:
  const uint8_t* m_data;
  int m_size;
  int m_pos = 0;
  const char* m_error = nullptr;
  // The position where the first failure happened, kept because fail then moves m_pos to the end.
  int m_error_pos = 0;
};

// Pools start with an implicit entry 0, so an index below size() is valid.
struct reader {
  abc_cursor& in;
  abc_def& d;
  bool trace;

  // These limits are pool sizes at the moment of the call. Each index is therefore checked only
  // against pools that appear earlier in the block.
  int strings() const { return d.m_strings.size(); }
  int multinames() const { return d.m_multinames.size(); }
  int methods() const { return d.m_methods.size(); }

  // The pools are read in block order: integers, uintegers, doubles, strings, namespaces,
  // namespace sets, multinames. Later pools check their indices against the sizes of earlier ones,
  // so changing this order would check against empty pools. Each loop stops at the first failure
  // and leaves the rest of its entries default.
  void read_pools() {
    int n = in.pool_count();
    d.m_integers.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) {
      d.m_integers[i] = in.s32();
      if (trace) log_msg("cpool_info: integer[%d]=%d\n", i, d.m_integers[i]);
    }
    if (trace && n == 0) log_msg("cpool_info: no integer pool\n");

    n = in.pool_count();
    d.m_uintegers.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) {
      d.m_uintegers[i] = in.u32();
      if (trace) log_msg("cpool_info: uinteger[%d]=%u\n", i, d.m_uintegers[i]);
    }
    if (trace && n == 0) log_msg("cpool_info: no uinteger pool\n");

    // Each double takes exactly 8 bytes.
    n = in.pool_count(8);
    d.m_doubles.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) {
      d.m_doubles[i] = in.d64();
      if (trace) log_msg("cpool_info: double[%d]=%g\n", i, d.m_doubles[i]);
    }
    if (trace && n == 0) log_msg("cpool_info: no double pool\n");

    n = in.pool_count();
    d.m_strings.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) {
      in.string(&d.m_strings[i]);
      if (trace) log_msg("cpool_info: string[%d]='%s'\n", i, d.m_strings[i].c_str());
    }
    if (trace && n == 0) log_msg("cpool_info: no string pool\n");

    // Each namespace takes a kind byte plus at least one byte of name index.
    n = in.pool_count(2);
    d.m_namespaces.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) {
      d.m_namespaces[i].kind = in.u8();
      d.m_namespaces[i].name = in.index(strings(), "namespace name out of range");
      if (trace)
        log_msg("cpool_info: namespace[%d]='%s', kind=0x%02X\n", i,
                d.get_string(d.m_namespaces[i].name), d.m_namespaces[i].kind);
    }
    if (trace && n == 0) log_msg("cpool_info: no namespace pool\n");

    n = in.pool_count();
    d.m_ns_sets.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) {
      // The entries index the namespace pool including its implicit entry 0.
      int c = in.count();
      d.m_ns_sets[i].resize(c);
      for (int k = 0; k < c && in.ok(); ++k)
        d.m_ns_sets[i][k] = in.index(d.m_namespaces.size(), "namespace set entry out of range");
    }

    n = in.pool_count();
    d.m_multinames.resize(n + 1);
    for (int i = 1; i <= n && in.ok(); ++i) read_multiname(&d.m_multinames[i], i);
  }

  // self is this entry's own index. It is used for the trace and as the upper bound for type name
  // references.
  void read_multiname(abc_multiname* m, int self) {
    m->kind = in.u8();
    int namespaces = d.m_namespaces.size();
    switch (m->kind) {
      case ABC_QNAME:
      case ABC_QNAME_A:
        m->ns = in.index(namespaces, "multiname namespace out of range");
        m->name = in.index(strings(), "multiname name out of range");
        break;
      case ABC_RTQNAME:
      case ABC_RTQNAME_A:
        m->name = in.index(strings(), "multiname name out of range");
        break;
      // These kinds read no further bytes.
      case ABC_RTQNAME_L:
      case ABC_RTQNAME_LA:
        break;
      case ABC_MULTINAME:
      case ABC_MULTINAME_A:
        m->name = in.index(strings(), "multiname name out of range");
        m->ns_set = in.index(d.m_ns_sets.size(), "multiname namespace set out of range");
        break;
      case ABC_MULTINAME_L:
      case ABC_MULTINAME_LA:
        m->ns_set = in.index(d.m_ns_sets.size(), "multiname namespace set out of range");
        break;
      case ABC_TYPENAME: {
        // Only earlier entries may be referred to: a type name can never
        // name itself, directly or through a later entry.
        m->type_base = in.index(self, "type name base out of range");
        // Example: entry 5 may name entries 0 to 4 as its base and parameters. Naming entry 5 or
        // later fails.
        int c = in.count();
        m->params.resize(c);
        for (int k = 0; k < c && in.ok(); ++k)
          m->params[k] = in.index(self, "type name parameter out of range");
        break;
      }
      // An unknown kind has an unknown length, so nothing after it could be parsed.
      default:
        if (trace) log_msg("implement get_multiname_namespace for this kind %i\n", m->kind);
        in.fail("unknown multiname kind");
        break;
    }
    // Logged only once this entry is validated, so the name lookups stay in range.
    if (trace && in.ok())
      log_msg("cpool_info: multiname[%d]='%s', ns='%s'\n", self, d.get_multiname_name(self),
              d.get_multiname_namespace(self));
  }

  // The method list has no implicit entry 0, so indices start at 0. Each method takes at least 4
  // bytes: parameter count, return type, name and flags.
  void read_methods() {
    int n = in.count(4);
    d.m_methods.resize(n);
    if (trace) log_msg("method_info count: %d\n", n);
    for (int i = 0; i < n && in.ok(); ++i) {
      abc_method_info& m = d.m_methods[i];
      int params = in.count();
      m.return_type = in.index(multinames(), "method return type out of range");
      m.param_types.resize(params);
      for (int k = 0; k < params && in.ok(); ++k)
        m.param_types[k] = in.index(multinames(), "method parameter type out of range");
      m.name = in.index(strings(), "method name out of range");
      m.flags = in.u8();
      // Each optional value is a u30 plus a kind byte, at least 2 bytes.
      if (m.flags & ABC_HAS_OPTIONAL) {
        int options = in.count(2);
        // A count over params latches the error. The loop below then reads nothing.
        if (options > params) in.fail("more optional values than parameters");
        m.options.resize(options);
        for (int k = 0; k < options && in.ok(); ++k) {
          m.options[k].value = in.u30();
          m.options[k].kind = in.u8();
          check_constant(m.options[k].value, m.options[k].kind);
        }
      }
      // The names, when present, come one per parameter.
      if (m.flags & ABC_HAS_PARAM_NAMES) {
        m.param_names.resize(params);
        for (int k = 0; k < params && in.ok(); ++k)
          m.param_names[k] = in.index(strings(), "parameter name out of range");
      }
      if (trace && in.ok())
        log_msg("method_info: name='%s', type='%s', params=%d\n", d.get_string(m.name),
                d.get_multiname_name(m.return_type), params);
    }
  }

  // A constant value (optional parameter or slot default) of a given kind.
  void check_constant(int value, uint8_t kind) {
    // For kinds that name no pool, the limit stays at 2^30, and any u30 value is below that.
    // Example: kind 0x03 with value 4 and an integer pool of size 4 (entries 0 to 3) fails.
    int limit = 1 << 30;
    switch (kind) {
      case 0x03: limit = d.m_integers.size(); break;
      case 0x04: limit = d.m_uintegers.size(); break;
      case 0x06: limit = d.m_doubles.size(); break;
      case 0x01: limit = strings(); break;
      // These kinds all index the namespace pool.
      case 0x08: case 0x16: case 0x17: case 0x18: case 0x19: case 0x1A: case 0x05:
        limit = d.m_namespaces.size();
        break;
      case 0x0A: case 0x0B: case 0x0C: case 0x00: break;   // false, true, null, undefined
      default:
        in.fail("unknown constant kind");
        return;
    }
    if (value >= limit) in.fail("constant value out of range");
  }

  // Each entry is at least a name and an item count. Each item is a key index and a value index,
  // both into the string pool.
  void read_metadata() {
    int n = in.count(2);
    d.m_metadata.resize(n);
    if (trace) log_msg("metadata_info count: %d\n", n);
    for (int i = 0; i < n && in.ok(); ++i) {
      abc_metadata& md = d.m_metadata[i];
      md.name = in.index(strings(), "metadata name out of range");
      int items = in.count(2);
      md.keys.resize(items);
      md.values.resize(items);
      for (int k = 0; k < items && in.ok(); ++k) {
        md.keys[k] = in.index(strings(), "metadata key out of range");
        md.values[k] = in.index(strings(), "metadata value out of range");
      }
    }
  }

  // class_limit comes from the caller, because instance traits are read before m_classes is sized.
  // Each trait takes at least 3 bytes.
  void read_traits(array<abc_trait>* out, int class_limit) {
    int n = in.count(3);
    out->resize(n);
    for (int i = 0; i < n && in.ok(); ++i) {
      abc_trait& t = (*out)[i];
      t.name = in.index(multinames(), "trait name out of range");
      uint8_t kind = in.u8();
      // The low nibble is the kind and the high nibble the attributes. For example, 0x41 gives
      // kind 1 and attributes 4, and attribute bit 0x04 means a metadata list follows.
      t.kind = kind & 0x0F;
      t.attributes = kind >> 4;
      switch (t.kind) {
        case ABC_TRAIT_SLOT:
        case ABC_TRAIT_CONST:
          t.slot_id = in.u30();
          t.type_name = in.index(multinames(), "slot type out of range");
          t.value_index = in.u30();
          // A value index of 0 means there is no default, and then no kind byte follows.
          if (t.value_index) {
            t.value_kind = in.u8();
            check_constant(t.value_index, t.value_kind);
          }
          break;
        case ABC_TRAIT_CLASS:
          t.slot_id = in.u30();
          t.index = in.index(class_limit, "trait class out of range");
          break;
        case ABC_TRAIT_FUNCTION:
        case ABC_TRAIT_METHOD:
        case ABC_TRAIT_GETTER:
        case ABC_TRAIT_SETTER:
          t.slot_id = in.u30();
          t.index = in.index(methods(), "trait method out of range");
          break;
        default:
          in.fail("unknown trait kind");
          break;
      }
      if (t.attributes & 0x04) {
        int c = in.count();
        t.metadata.resize(c);
        for (int k = 0; k < c && in.ok(); ++k)
          t.metadata[k] = in.index(d.m_metadata.size(), "trait metadata out of range");
      }
      if (trace && in.ok()) log_msg("\ttraits: name='%s'\n", d.get_multiname_name(t.name));
    }
  }

  // Instance entries and class entries share the single count n: n instance entries come first,
  // then n class entries, paired by index. Each instance takes at least 8 bytes.
  void read_classes() {
    int n = in.count(8);
    if (trace) log_msg("instance_info count: %d\n", n);
    d.m_instances.resize(n);
    for (int i = 0; i < n && in.ok(); ++i) {
      abc_instance& c = d.m_instances[i];
      c.name = in.index(multinames(), "class name out of range");
      c.super_name = in.index(multinames(), "super class name out of range");
      c.flags = in.u8();
      if (c.flags & ABC_CLASS_PROTECTED_NS)
        c.protected_ns = in.index(d.m_namespaces.size(), "protected namespace out of range");
      int interfaces = in.count();
      c.interfaces.resize(interfaces);
      for (int k = 0; k < interfaces && in.ok(); ++k)
        c.interfaces[k] = in.index(multinames(), "interface name out of range");
      c.iinit = in.index(methods(), "instance initialiser out of range");
      if (trace && in.ok()) {
        log_msg("instance_info[%d]:\n", i);
        log_msg("  name='%s', supername='%s', ns='%s'\n", d.get_multiname_name(c.name),
                d.get_multiname_name(c.super_name), d.get_multiname_namespace(c.name));
      }
      // n is passed as the class limit because m_classes is still unsized at this point.
      read_traits(&c.traits, n);
    }
    if (trace) log_msg("class_info count: %d\n", n);
    d.m_classes.resize(n);
    for (int i = 0; i < n && in.ok(); ++i) {
      if (trace) log_msg("class_info[%d]\n", i);
      d.m_classes[i].cinit = in.index(methods(), "class initialiser out of range");
      read_traits(&d.m_classes[i].traits, n);
    }
  }

  void read_scripts() {
    int n = in.count(2);
    if (trace) log_msg("script_info count: %d\n", n);
    d.m_scripts.resize(n);
    for (int i = 0; i < n && in.ok(); ++i) {
      if (trace) log_msg("script_info[%d]\n", i);
      d.m_scripts[i].init = in.index(methods(), "script initialiser out of range");
      // The classes are fully read by now, so their real count is the limit.
      read_traits(&d.m_scripts[i].traits, d.m_classes.size());
    }
  }

  // Each body takes at least 7 bytes: method index, four u30 limits, code length and exception
  // count.
  void read_bodies() {
    int n = in.count(7);
    d.m_bodies.resize(n);
    for (int i = 0; i < n && in.ok(); ++i) {
      abc_method_body& b = d.m_bodies[i];
      if (trace) log_msg("body_info[%d]\n", i);
      b.method = in.index(methods(), "method body's method out of range");
      b.max_stack = in.u30();
      b.local_count = in.u30();
      b.init_scope_depth = in.u30();
      b.max_scope_depth = in.u30();
      int length = in.u30();
      // A code length running past the block fails here, before anything is allocated.
      in.bytes(&b.code, length);
      int exceptions = in.count(5);
      b.exceptions.resize(exceptions);
      for (int k = 0; k < exceptions && in.ok(); ++k) {
        abc_exception& e = b.exceptions[k];
        e.from = in.u30();
        e.to = in.u30();
        e.target = in.u30();
        e.exc_type = in.index(multinames(), "exception type out of range");
        e.var_name = in.index(multinames(), "exception variable out of range");
        // The from/to range may end at length, but the target must lie inside the code. Example:
        // with length 20, from 4 and to 20 pass, while a target of 20 fails.
        if (in.ok() && (e.from > length || e.to > length || e.target >= length || e.from > e.to))
          in.fail("exception range outside the code");
      }
      read_traits(&b.traits, d.m_classes.size());
      // On failure, b.method may be out of range, so the loop stops before indexing m_methods with
      // it.
      if (!in.ok()) break;
      abc_method_info& m = d.m_methods[b.method];
      // A method already linked to a body is refused, so each method has at most one body.
      if (m.body >= 0) {
        in.fail("two bodies for one method");
        break;
      }
      // Links the method to its body. as_3_function::get_body follows this link.
      m.body = i;
      if (trace) {
        log_msg("method\t%i\n", b.method);
        // The listing runs only after the body is fully read and validated.
        log_abc_code(d, b);
      }
    }
  }
};

}  // namespace

// A negative size becomes 0, so the first read fails. Each stage runs only while no error is
// latched. On failure the message reports where the first error happened, and whatever the stages
// had already filled in stays in this abc_def.
bool abc_def::read(const uint8_t* data, int size, bool trace) {
  abc_cursor in(data, size < 0 ? 0 : size);
  reader r{in, *this, trace};
  // The versions are stored but not checked.
  minor_version = in.u16();
  major_version = in.u16();
  r.read_pools();
  if (in.ok()) r.read_methods();
  if (in.ok()) r.read_metadata();
  if (in.ok()) r.read_classes();
  if (in.ok()) r.read_scripts();
  if (in.ok()) r.read_bodies();
  if (!in.ok()) {
    log_error("error: ABC block refused at byte %d of %d: %s\n", in.error_position(), size,
              in.error());
    return false;
  }
  return true;
}

}  // namespace swf
