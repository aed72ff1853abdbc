// One parsed ABC block (the byte code of a DoABC tag), held in the order
// of the format: constant pool, method signatures, metadata, instances,
// classes, scripts and method bodies.
//
// The reader checks every count against the bytes that are left and every
// index into a pool or table against that table's size, so later users
// may index without checks of their own (code operands excepted: method
// bodies are kept as bytes and the interpreter checks what it decodes).
// A block that fails a check is refused whole, with a logged reason.
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/ref_counted.h"

namespace swf {

// Namespace kinds and multiname kinds as the format numbers them.
enum abc_multiname_kind : uint8_t {
  ABC_QNAME = 0x07, ABC_QNAME_A = 0x0D, ABC_RTQNAME = 0x0F, ABC_RTQNAME_A = 0x10,
  ABC_RTQNAME_L = 0x11, ABC_RTQNAME_LA = 0x12, ABC_MULTINAME = 0x09, ABC_MULTINAME_A = 0x0E,
  ABC_MULTINAME_L = 0x1B, ABC_MULTINAME_LA = 0x1C, ABC_TYPENAME = 0x1D,
};

struct abc_namespace {
  uint8_t kind = 0;
  int     name = 0;              // string index, 0 for none
};

struct abc_multiname {
  uint8_t    kind = 0;
  int        ns = 0;             // namespace index (QName kinds)
  int        name = 0;           // string index; 0 for none or a run-time name
  int        ns_set = 0;         // namespace-set index (Multiname kinds)
  int        type_base = 0;      // TypeName: the multiname it parameterises
  array<int> params;             // TypeName: the type arguments (multinames)

  bool has_runtime_name() const {
    return kind == ABC_RTQNAME_L || kind == ABC_RTQNAME_LA || kind == ABC_MULTINAME_L ||
           kind == ABC_MULTINAME_LA;
  }
  bool has_runtime_ns() const {
    return kind == ABC_RTQNAME || kind == ABC_RTQNAME_A || kind == ABC_RTQNAME_L ||
           kind == ABC_RTQNAME_LA;
  }
};

struct abc_option {
  int     value = 0;             // index into the pool the kind names
  uint8_t kind = 0;
};

enum abc_method_flags : uint8_t {
  ABC_NEED_ARGUMENTS = 0x01, ABC_NEED_ACTIVATION = 0x02, ABC_NEED_REST = 0x04,
  ABC_HAS_OPTIONAL = 0x08, ABC_SET_DXNS = 0x40, ABC_HAS_PARAM_NAMES = 0x80,
};

struct abc_method_info {
  int               return_type = 0;   // multiname
  array<int>        param_types;       // multinames
  int               name = 0;          // string
  uint8_t           flags = 0;
  array<abc_option> options;
  array<int>        param_names;       // strings (only with ABC_HAS_PARAM_NAMES)
  int               body = -1;         // index of its method body, -1 for none
};

struct abc_metadata {
  int        name = 0;
  array<int> keys;                     // strings; 0 for a keyless item
  array<int> values;                   // strings
};

enum abc_trait_kind : uint8_t {
  ABC_TRAIT_SLOT = 0, ABC_TRAIT_METHOD = 1, ABC_TRAIT_GETTER = 2, ABC_TRAIT_SETTER = 3,
  ABC_TRAIT_CLASS = 4, ABC_TRAIT_FUNCTION = 5, ABC_TRAIT_CONST = 6,
};

struct abc_trait {
  int        name = 0;                 // multiname (a QName)
  uint8_t    kind = 0;                 // abc_trait_kind
  uint8_t    attributes = 0;           // final 1, override 2, metadata 4
  int        slot_id = 0;              // slot, const, class, function; disp_id for methods
  int        type_name = 0;            // slot, const: multiname
  int        value_index = 0;          // slot, const: 0 for none
  uint8_t    value_kind = 0;
  int        index = 0;                // class index, or method index
  array<int> metadata;
};

enum abc_instance_flags : uint8_t {
  ABC_CLASS_SEALED = 0x01, ABC_CLASS_FINAL = 0x02, ABC_CLASS_INTERFACE = 0x04,
  ABC_CLASS_PROTECTED_NS = 0x08,
};

struct abc_instance {
  int              name = 0;           // multiname
  int              super_name = 0;     // multiname, 0 for none
  uint8_t          flags = 0;
  int              protected_ns = 0;
  array<int>       interfaces;         // multinames
  int              iinit = 0;          // method
  array<abc_trait> traits;
};

struct abc_class {
  int              cinit = 0;          // method
  array<abc_trait> traits;
};

struct abc_script {
  int              init = 0;           // method
  array<abc_trait> traits;
};

struct abc_exception {
  int from = 0, to = 0, target = 0;
  int exc_type = 0;                    // multiname
  int var_name = 0;                    // multiname
};

struct abc_method_body {
  int                  method = 0;
  int                  max_stack = 0;
  int                  local_count = 0;
  int                  init_scope_depth = 0;
  int                  max_scope_depth = 0;
  array<uint8_t>       code;
  array<abc_exception> exceptions;
  array<abc_trait>     traits;
};

// Decodes the format's variable-length integer (up to five bytes of seven
// bits, low first) at data[*pos], with size the end of the data. False
// when it runs past the end.
inline bool abc_read_u32(const uint8_t* data, int size, int* pos, uint32_t* out) {
  uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    if (*pos >= size) return false;
    uint8_t b = data[(*pos)++];
    v |= uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  *out = v;
  return true;
}

class abc_def : public ref_counted {
 public:
  // Reads a whole block; false (with a logged reason) when the bytes are
  // no valid ABC block. With trace, the counts and entries are logged.
  bool read(const uint8_t* data, int size, bool trace);

  // Pool access with the format's conventions: index 0 is the empty or
  // absent entry. Out-of-range indices give the same.
  const char* get_string(int index) const;
  int32_t     get_int(int index) const;
  uint32_t    get_uint(int index) const;
  double      get_double(int index) const;
  // The plain name of a multiname ("" for run-time and unnamed ones).
  const char* get_multiname_name(int index) const;
  // The name of the namespace a multiname is qualified by ("" for none).
  const char* get_multiname_namespace(int index) const;

  // The instance/class pair with this plain name, -1 for none.
  int find_class(const char* name) const;

  uint16_t minor_version = 0;
  uint16_t major_version = 0;
  array<int32_t>            m_integers;     // entry 0 unused in each pool
  array<uint32_t>           m_uintegers;
  array<double>             m_doubles;
  array<base_string>        m_strings;
  array<abc_namespace>      m_namespaces;
  array<array<int>>         m_ns_sets;
  array<abc_multiname>      m_multinames;
  array<abc_method_info>    m_methods;
  array<abc_metadata>       m_metadata;
  array<abc_instance>       m_instances;
  array<abc_class>          m_classes;      // as many as instances
  array<abc_script>         m_scripts;
  array<abc_method_body>    m_bodies;
};

}  // namespace swf
