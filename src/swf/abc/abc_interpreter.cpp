// The AVM2 subset interpreter: one method body at a time over the shared
// value and object model. Values live on the caller's environment stack
// (so a call's stack balance can be checked), locals and scopes in the
// frame. Names are looked up as plain member names; namespaces are not
// told apart. Every operand is checked against the code and the pools;
// anything malformed or outside the subset ends the method.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "swf/abc/abc_runtime.h"
#include "swf/abc/as_3_function.h"
#include "swf/vm/as_globals.h"
#include "swf/base/log.h"

namespace swf {
namespace {

// Counts the call_abc_method calls currently running, nested ones included; checked against
// ABC_MAX_CALL_DEPTH.
int s_call_depth = 0;
// One budget shared by an outermost call and everything it calls; it is refilled only when
// s_call_depth is 0.
int s_instructions_left = 0;
int s_instruction_limit = ABC_MAX_INSTRUCTIONS;

bool tracing() { return player::get_verbose_action(); }

#define ABC_TRACE(...) \
  do { if (tracing()) log_msg(__VA_ARGS__); } while (0)

// AVM2 integers wrap modulo 2^32; NaN and infinities give 0.
int32_t to_int32(double d) {
  // Example: -1.7 truncates to -1, fmod keeps -1, adding 2^32 gives 4294967295, and the cast gives
  // -1; 4294967297.5 gives 1.
  if (!std::isfinite(d)) return 0;
  double t = std::fmod(std::trunc(d), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return int32_t(uint32_t(t));
}

class frame {
 public:
  // m_base is the stack size at entry; pop and depth use it so this method never consumes its
  // caller's values.
  frame(abc_def* block, const abc_method_body& body, as_class* cls, const fn_call& fn,
        as_environment* env)
      : m_abc(block), m_body(body), m_class(cls), m_env(env), m_base(env->stack_size()) {
    const abc_method_info& info = block->m_methods[body.method];
    // A local count the code cannot use is not worth allocating: locals
    // beyond the code size can never be named by it.
    int want = body.local_count;
    // Example: a local_count of 1000 with 20 bytes of code allocates 24 locals.
    if (want > body.code.size() + 4) want = body.code.size() + 4;
    int params = info.param_types.size();
    // There is always room for this plus each declared parameter: with 2 parameters and a
    // local_count of 1, 3 locals are allocated.
    if (want < params + 1) want = params + 1;
    m_locals.resize(want);
    m_locals[0] = fn.this_value;
    // Arguments beyond the declared parameters are not stored; parameters with no argument stay
    // undefined.
    for (int i = 0; i < params && i < fn.nargs; ++i) m_locals[i + 1] = fn.arg(i);
  }

  as_value run();

 private:
  // Operand readers: false when the code ends inside the operand.
  bool read_u8(int* v) {
    if (m_pc >= m_body.code.size()) return bad("operand past the end of the code");
    *v = m_body.code[m_pc++];
    return true;
  }
  bool read_u30(int* v) {
    uint32_t r = 0;
    const uint8_t* code = m_body.code.size() ? &m_body.code[0] : nullptr;
    // abc_read_u32 advances m_pc itself; the top two bits are masked off to give a u30.
    if (!abc_read_u32(code, m_body.code.size(), &m_pc, &r)) return bad("operand past the end of the code");
    *v = int(r & 0x3FFFFFFF);
    return true;
  }
  bool read_s24(int* v) {
    int b0, b1, b2;
    if (!read_u8(&b0) || !read_u8(&b1) || !read_u8(&b2)) return false;
    int32_t r = b0 | (b1 << 8) | (b2 << 16);
    // The three bytes are little-endian and sign-extended, so FE FF FF gives 0xFFFFFE, which
    // becomes -2.
    if (r & 0x800000) r -= 0x1000000;
    *v = r;
    return true;
  }
  bool read_index(int* v, int limit, const char* what) {
    if (!read_u30(v)) return false;
    // Index 0 is refused as well as any index at or past the pool size.
    if (*v <= 0 || *v >= limit) return bad(what);
    return true;
  }
  bool bad(const char* why) {
    // m_op_pc is the offset of the opcode, not of the operand that failed, so the log names the
    // instruction.
    log_error("error: ABC method #%d stopped at %d: %s\n", m_body.method, m_op_pc, why);
    m_stop = true;
    return false;
  }

  // The stack below this method's entry belongs to its caller.
  as_value pop() {
    // A pop below the entry level yields undefined instead of failing, so a short stack only gives
    // undefined values.
    if (m_env->stack_size() <= m_base) return as_value();
    return m_env->pop();
  }
  void push(const as_value& v) { m_env->push(v); }
  int depth() const { return m_env->stack_size() - m_base; }

  // Pops a multiname's run-time parts (name, then namespace); gives its
  // plain name.
  base_string name_parts(int index) {
    const abc_multiname& mn = m_abc->m_multinames[index];
    // A run-time name lies above its run-time namespace, so the name is popped first and the
    // namespace is then discarded.
    base_string name = mn.has_runtime_name() ? pop().to_base_string() : base_string(m_abc->get_multiname_name(index));
    if (mn.has_runtime_ns()) pop();
    return name;
  }
  bool name_operand(int* index, base_string* name) {
    if (!read_index(index, m_abc->m_multinames.size(), "multiname index out of range")) return false;
    *name = name_parts(*index);
    return true;
  }
  // The operands of a call: a multiname and an argument count, then from
  // the stack the arguments (kept first to last), the name parts and the
  // object. The arguments go back on the stack last to first, as fn_call
  // expects them.
  bool call_operands(base_string* name, as_value* self, int* argc) {
    int index;
    if (!read_index(&index, m_abc->m_multinames.size(), "multiname index out of range")) return false;
    if (!argc_operand(argc)) return false;
    array<as_value> args;
    args.resize(*argc);
    // Example with argc 2 and a stack of obj, a1, a2: args becomes [a1, a2], and pushing a2 then
    // a1 leaves a1 on top, where the call reads its first argument.
    for (int i = *argc - 1; i >= 0; --i) args[i] = pop();
    *name = name_parts(index);
    *self = pop();
    for (int i = *argc - 1; i >= 0; --i) push(args[i]);
    return true;
  }
  // Pops argc arguments (pushed first to last) and pushes them again last
  // to first, as fn_call expects; returns the index of the first.
  int reorder_args(int argc) {
    array<as_value> args;
    args.resize(argc);
    for (int i = argc - 1; i >= 0; --i) args[i] = pop();
    for (int i = argc - 1; i >= 0; --i) push(args[i]);
    // After the re-push the first argument is on top, so the top index is where it lies.
    return m_env->get_top_index();
  }
  bool argc_operand(int* argc) {
    if (!read_u30(argc)) return false;
    // The count may not exceed the values this method has pushed; a larger count stops the method.
    if (*argc > depth()) return bad("more arguments than values on the stack");
    return true;
  }
  bool branch(bool taken, const char* what) {
    int offset;
    if (!read_s24(&offset)) return false;
    ABC_TRACE("EX: %s\t %s\n", what, taken ? "taken" : "not taken");
    if (!taken) return true;
    int64_t target = int64_t(m_pc) + offset;
    // The offset counts from the end of the operand. A target equal to the code size is allowed
    // and ends run's loop normally.
    if (target < 0 || target > m_body.code.size()) return bad("branch outside the code");
    m_pc = int(target);
    return true;
  }
  void call_property(bool keep_result, const char* what);
  void construct_property();
  void construct_super();
  void find_property(bool strict, bool get);
  as_object* find_scope(const base_stringi& name);
  void set_property(const char* what);
  as_value* local(int i) { return i >= 0 && i < m_locals.size() ? &m_locals[i] : nullptr; }
  bool step();

  abc_def*               m_abc;
  const abc_method_body& m_body;
  as_class*              m_class;
  as_environment*        m_env;
  int                    m_base;
  array<as_value>        m_locals;
  array<as_value>        m_scopes;
  int                    m_pc = 0;
  int                    m_op_pc = 0;
  bool                   m_stop = false;
  as_value               m_result;
};

// Scopes are searched from the innermost outward, then this, and last the global object, which is
// returned even when it lacks the name.
as_object* frame::find_scope(const base_stringi& name) {
  for (int i = m_scopes.size() - 1; i >= 0; --i) {
    as_object* obj = m_scopes[i].to_object();
    if (obj && obj->get_member(name, nullptr)) return obj;
  }
  as_object* self = m_locals[0].to_object();
  if (self && self->get_member(name, nullptr)) return self;
  player* p = m_env->get_player();
  return p ? p->get_global() : nullptr;
}

// strict makes no difference here; get selects getlex, which pushes the value rather than its
// owner.
void frame::find_property(bool strict, bool get) {
  int index;
  base_string name;
  if (!name_operand(&index, &name)) return;
  base_stringi key(name.c_str());
  as_object* owner = find_scope(key);
  if (!get) {
    ABC_TRACE("EX: %s\t %s, found in 0x%p\n", strict ? "findpropstrict" : "findproperty",
              name.c_str(), static_cast<void*>(owner));
    push(as_value(owner));
    return;
  }
  as_value v;
  if (owner) owner->get_member(key, &v);
  v = v.get_property_value();
  ABC_TRACE("EX: getlex\t %s, value=%s\n", name.c_str(), v.to_string());
  push(v);
}

void frame::call_property(bool keep_result, const char* what) {
  base_string name;
  as_value self;
  int argc;
  if (!call_operands(&name, &self, &argc)) return;
  as_value method;
  if (as_object* obj = self.to_object()) obj->get_member(base_stringi(name.c_str()), &method);
  as_value result = call_method(method, m_env, self, argc, m_env->get_top_index());
  // The arguments stay on the stack through the call and are dropped afterwards, leaving the stack
  // as it was below the call.
  m_env->drop(argc);
  ABC_TRACE("EX: %s\t 0x%p.%s(args:%d), result %s\n", what, static_cast<void*>(self.to_object()),
            name.c_str(), argc, result.to_string());
  // callpropvoid drops the result, so the call's net effect on the stack is removing the receiver
  // and the arguments.
  if (keep_result) push(result);
}

// new on a class, or on any function: a new object with its prototype,
// initialised by the function.
gc_ptr<as_object> construct_value(const as_value& ctor, as_environment* env, int argc, int first) {
  as_object* obj = ctor.to_object();
  // A class object builds its own instance; any other function gets a new object with its
  // prototype member as proto, called as this.
  if (as_class* cls = dynamic_cast<as_class*>(obj)) return cls->construct(env, argc, first);
  as_function* fn = ctor.to_function();
  if (!fn) return nullptr;
  gc_ptr<as_object> made = new as_object(env->get_player());
  as_value proto;
  if (fn->get_member(base_stringi("prototype"), &proto)) made->set_proto(proto.to_object());
  as_value result = call_method(ctor, env, as_value(made.get()), argc, first);
  // An object returned by the function replaces the one made for it.
  if (result.is_object()) return result.to_object();
  return made;
}

void frame::construct_property() {
  base_string name;
  as_value self;
  int argc;
  if (!call_operands(&name, &self, &argc)) return;
  as_value ctor;
  if (as_object* obj = self.to_object()) obj->get_member(base_stringi(name.c_str()), &ctor);
  ctor = ctor.get_property_value();
  gc_ptr<as_object> made = construct_value(ctor, m_env, argc, m_env->get_top_index());
  m_env->drop(argc);
  ABC_TRACE("EX: constructprop\t %s(args:%d), result 0x%p\n", name.c_str(), argc,
            static_cast<void*>(made.get()));
  push(as_value(made.get()));
}

void frame::construct_super() {
  int argc;
  if (!argc_operand(&argc)) return;
  int first = reorder_args(argc);
  // The receiver was pushed before the arguments, so it lies at first - argc, just past them.
  as_value self = m_env->bottom(first - argc);
  as_class* base = m_class ? dynamic_cast<as_class*>(m_class->get_base()) : nullptr;
  ABC_TRACE("EX: constructsuper\t args:%d, base %s\n", argc, base ? base->get_name() : "(none)");
  // When there is no base class, or the receiver is not an object, no initialiser runs, but the
  // stack is still balanced below.
  if (base && self.to_object()) base->run_initialiser(self.to_object(), m_env, argc, first);
  m_env->drop(argc);
  pop();
}

void frame::set_property(const char* what) {
  int index;
  if (!read_index(&index, m_abc->m_multinames.size(), "multiname index out of range")) return;
  // The value is popped before the name parts because it was pushed after them.
  as_value value = pop();
  base_string name = name_parts(index);
  as_value self = pop();
  ABC_TRACE("EX: %s\t 0x%p.%s = %s\n", what, static_cast<void*>(self.to_object()), name.c_str(),
            value.to_string());
  if (as_object* obj = self.to_object()) obj->set_member(base_stringi(name.c_str()), value);
}

bool frame::step() {
  m_op_pc = m_pc;
  int op;
  if (!read_u8(&op)) return false;
  int a = 0;
  switch (op) {
    case 0x02:   // nop
    case 0x09:   // label
      break;
    case 0x10:   // jump
      return branch(true, "jump");
    case 0x11:
      return branch(pop().to_bool(), "iftrue");
    case 0x12:
      return branch(!pop().to_bool(), "iffalse");
    case 0x14: {
      as_value b = pop();
      as_value x = pop();
      return branch(!(x == b), "ifne");
    }
    case 0x1D:
      ABC_TRACE("EX: popscope\n");
      // A popscope on an empty scope stack is ignored.
      if (m_scopes.size() > 0) m_scopes.pop_back();
      break;
    case 0x30:
      ABC_TRACE("EX: pushscope\n");
      m_scopes.push_back(pop());
      break;
    case 0x65:
      if (!read_u8(&a)) return false;
      ABC_TRACE("EX: getscopeobject\t %d\n", a);
      // Index 0 is the first scope pushed; an index past the scope stack pushes undefined.
      push(a < m_scopes.size() ? m_scopes[a] : as_value());
      break;
    case 0x20: ABC_TRACE("EX: pushnull\n"); push(as_value(static_cast<as_object*>(nullptr))); break;
    case 0x26: ABC_TRACE("EX: pushtrue\n"); push(as_value(true)); break;
    case 0x27: ABC_TRACE("EX: pushfalse\n"); push(as_value(false)); break;
    case 0x24:
      if (!read_u8(&a)) return false;
      ABC_TRACE("EX: pushbyte\t %d\n", int(int8_t(a)));
      // The byte is sign-extended: 0xFF pushes -1.
      push(as_value(int(int8_t(a))));
      break;
    case 0x25:
      if (!read_u30(&a)) return false;
      ABC_TRACE("EX: pushshort\t %d\n", int(int16_t(a)));
      // The u30 is cut to 16 signed bits: 40000 pushes -25536.
      push(as_value(int(int16_t(a))));
      break;
    case 0x2C:
      if (!read_index(&a, m_abc->m_strings.size(), "string index out of range")) return false;
      ABC_TRACE("EX: pushstring\t '%s'\n", m_abc->get_string(a));
      push(as_value(m_abc->get_string(a)));
      break;
    case 0x2D:
      if (!read_index(&a, m_abc->m_integers.size(), "integer index out of range")) return false;
      ABC_TRACE("EX: pushint\t %d\n", m_abc->get_int(a));
      push(as_value(double(m_abc->get_int(a))));
      break;
    case 0x2F:
      if (!read_index(&a, m_abc->m_doubles.size(), "double index out of range")) return false;
      ABC_TRACE("EX: pushdouble\t %g\n", m_abc->get_double(a));
      push(as_value(m_abc->get_double(a)));
      break;
    case 0x29: ABC_TRACE("EX: pop\n"); pop(); break;
    case 0x2A: {
      ABC_TRACE("EX: dup\n");
      // Done as pop and push, so a dup on an empty stack pushes two undefined values.
      as_value v = pop();
      push(v);
      push(v);
      break;
    }
    case 0x46: call_property(true, "callproperty"); break;
    case 0x4F: call_property(false, "callpropvoid"); break;
    case 0x4A: construct_property(); break;
    case 0x49: construct_super(); break;
    case 0x47:
      ABC_TRACE("EX: returnvoid\n");
      // Returning false ends run's loop with m_stop unset, so run returns m_result.
      m_result.set_undefined();
      return false;
    case 0x48:
      m_result = pop();
      ABC_TRACE("EX: returnvalue\t %s\n", m_result.to_string());
      return false;
    case 0x56: {
      if (!argc_operand(&a)) return false;
      // A real Array (the same the AS1/2 literal makes), so that its
      // length and methods work.
      array<as_value> items;
      items.resize(a);
      // Filled from the top down, so items[0] is the value pushed first.
      for (int i = int(a) - 1; i >= 0; --i) items[i] = pop();
      gc_ptr<as_object> arr = make_array(m_env->get_player(), a ? &items[0] : nullptr, int(a));
      ABC_TRACE("EX: newarray\t %d\n", a);
      push(as_value(arr.get()));
      break;
    }
    case 0x58: {
      if (!read_u30(&a)) return false;
      // Index 0 is a valid class here, unlike the pool operands read through read_index.
      if (a >= m_abc->m_instances.size()) return bad("class index out of range");
      as_value base = pop();
      player* p = m_env->get_player();
      gc_ptr<as_class> cls = new as_class(p, m_abc, a, base.to_object());
      ABC_TRACE("EX: newclass\t %s\n", cls->get_name());
      as_value result;
      // The class initialiser runs with the new class as this and no arguments before the class is
      // pushed.
      fn_call init(&result, as_value(cls.get()), m_env, 0, m_env->get_top_index());
      call_abc_method(m_abc, m_abc->m_classes[a].cinit, cls.get(), init);
      push(as_value(cls.get()));
      break;
    }
    // 0x5D is findpropstrict, 0x5E findproperty and 0x60 getlex.
    case 0x5D: find_property(true, false); break;
    case 0x5E: find_property(false, false); break;
    case 0x60: find_property(true, true); break;
    case 0x61: set_property("setproperty"); break;
    case 0x68: set_property("initproperty"); break;
    case 0x66: {
      int index;
      base_string name;
      if (!name_operand(&index, &name)) return false;
      as_value self = pop();
      as_value v;
      if (as_object* obj = self.to_object()) obj->get_member(base_stringi(name.c_str()), &v);
      v = v.get_property_value();
      ABC_TRACE("EX: getproperty\t 0x%p.%s, value=%s\n", static_cast<void*>(self.to_object()),
                name.c_str(), v.to_string());
      push(v);
      break;
    }
    case 0x62:
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: {
      if (op == 0x62) {
        if (!read_u30(&a)) return false;
      } else {
        // getlocal_0 to getlocal_3 carry the index in the opcode itself.
        a = op - 0xD0;
      }
      // A local index outside the frame reads as undefined; setlocal to such an index is ignored.
      as_value* slot = local(a);
      ABC_TRACE("EX: getlocal\t %d, value=%s\n", a, slot ? slot->to_string() : "undefined");
      push(slot ? *slot : as_value());
      break;
    }
    case 0x63:
    case 0xD4: case 0xD5: case 0xD6: case 0xD7: {
      if (op == 0x63) {
        if (!read_u30(&a)) return false;
      } else {
        a = op - 0xD4;
      }
      as_value v = pop();
      ABC_TRACE("EX: setlocal\t %d, value=%s\n", a, v.to_string());
      if (as_value* slot = local(a)) *slot = v;
      break;
    }
    case 0xC2: {
      if (!read_u30(&a)) return false;
      if (as_value* slot = local(a)) {
        // The local is converted to an integer first, so a value of 2.7 becomes 3.
        slot->set_int(to_int32(slot->to_number()) + 1);
        ABC_TRACE("EX: inclocal_i\t %d, value=%s\n", a, slot->to_string());
      }
      break;
    }
    case 0x73: {
      as_value v = pop();
      // The integer is pushed as a double: 3.9 becomes 3.
      push(as_value(double(to_int32(v.to_number()))));
      ABC_TRACE("EX: convert_i\t %s\n", m_env->top(0).to_string());
      break;
    }
    case 0x80: {
      int index;
      if (!read_index(&index, m_abc->m_multinames.size(), "multiname index out of range")) return false;
      // coerce only reads its operand; the value on the stack is left unchanged.
      ABC_TRACE("EX: coerce : %s todo\n", m_abc->get_multiname_name(index));
      break;
    }
    case 0x85: {
      as_value v = pop();
      // undefined and null both become null; every other value becomes its text.
      if (v.is_undefined() || v.is_null()) push(as_value(static_cast<as_object*>(nullptr)));
      else push(as_value(v.to_string()));
      ABC_TRACE("EX: coerce_s\t %s\n", m_env->top(0).to_string());
      break;
    }
    case 0x96: {
      bool v = pop().to_bool();
      ABC_TRACE("EX: not\t %s\n", v ? "false" : "true");
      push(as_value(!v));
      break;
    }
    case 0xA0: {
      as_value b = pop().get_property_value();
      as_value x = pop().get_property_value();
      as_value r;
      // Text, or objects (which join as their text), concatenate;
      // everything else adds as numbers.
      if (x.is_string() || b.is_string() || x.is_object() || b.is_object()) {
        base_string s = x.to_base_string();
        s += b.to_base_string();
        r.set_base_string(s);
      } else {
        // Example: 1 + "2" gives "12", while 1 + 2 gives 3.
        r.set_double(x.to_number() + b.to_number());
      }
      ABC_TRACE("EX: add\t %s\n", r.to_string());
      push(r);
      break;
    }
    case 0xA2: {
      double b = pop().to_number();
      double x = pop().to_number();
      ABC_TRACE("EX: multiply\t %g\n", x * b);
      push(as_value(x * b));
      break;
    }
    case 0xAB: {
      as_value b = pop();
      as_value x = pop();
      bool eq = x == b;
      ABC_TRACE("EX: equals\t %s\n", eq ? "true" : "false");
      push(as_value(eq));
      break;
    }
    case 0xAD: {
      as_value b = pop().get_property_value();
      as_value x = pop().get_property_value();
      bool less;
      // Two strings compare byte by byte with strcmp; any other pair compares as numbers.
      if (x.is_string() && b.is_string()) less = std::strcmp(x.to_string(), b.to_string()) < 0;
      else less = x.to_number() < b.to_number();   // NaN compares false
      ABC_TRACE("EX: lessthan\t %s\n", less ? "true" : "false");
      push(as_value(less));
      break;
    }
    default:
      // An opcode outside the subset stops the method, so run returns undefined.
      log_msg("TODO opcode 0x%02X\n", op);
      m_stop = true;
      return false;
  }
  // Helpers such as call_property report failure only through m_stop, so it is checked after every
  // instruction.
  return !m_stop;
}

as_value frame::run() {
  // Running off the end of the code without a return gives m_result, which is undefined unless a
  // return set it.
  while (m_pc < m_body.code.size()) {
    // One instruction is charged per step against the budget shared with the calls this one makes.
    if (--s_instructions_left < 0) {
      bad("instruction limit reached");
      break;
    }
    if (!step()) break;
  }
  // A stopped method yields undefined even if a value had been set.
  return m_stop ? as_value() : m_result;
}

}  // namespace

// The new limit takes effect at the next outermost call, when the budget is refilled.
void set_abc_instruction_limit(int limit) { s_instruction_limit = limit; }

as_value call_abc_method(abc_def* block, int method, as_class* cls, const fn_call& fn) {
  if (!block || method < 0 || method >= block->m_methods.size()) return as_value();
  int body_index = block->m_methods[method].body;
  if (body_index < 0) {
    ABC_TRACE("EX: method #%d has no body\n", method);
    return as_value();
  }
  // These early returns come before the depth counter is raised, so none of them needs to undo it.
  if (s_call_depth >= ABC_MAX_CALL_DEPTH) {
    log_error("error: ABC calls nested too deeply; method #%d not run\n", method);
    return as_value();
  }
  // The environment of this when it has one, else the caller's.
  as_object* self = fn.this_ptr;
  // When neither this nor the caller has an environment, the temporary one below is used for this
  // call only.
  as_environment* env = self && self->get_environment() ? self->get_environment() : fn.env;
  as_environment temp(fn.get_player());
  if (!env) env = &temp;
  // Holds a reference to the block while its code runs.
  gc_ptr<abc_def> hold(block);
  if (s_call_depth == 0) s_instructions_left = s_instruction_limit;
  ++s_call_depth;
  ABC_TRACE("\nEX: call method #%d\n", method);
  as_value result;
  {
    frame f(block, block->m_bodies[body_index], cls, fn, env);
    // Measured after the frame is built; the frame constructor pushes nothing.
    int entry = env->stack_size();
    result = f.run();
    int exit = env->stack_size();
    if (exit != entry) {
      log_error("error: stack size on exit must be same as on entry, %d:%d \n", entry, exit);
      // Only a surplus is dropped; a shortfall is only logged.
      if (exit > entry) env->drop(exit - entry);
    }
  }
  ABC_TRACE("EX: ended #%d.\n\n", method);
  --s_call_depth;
  return result;
}

}  // namespace swf
