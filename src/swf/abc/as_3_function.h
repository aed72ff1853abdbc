// ActionScript 3 objects on the shared script model:
//
//   as_3_function  a method of an ABC block (run-time type id 6)
//   as_class       the script-visible class made from an instance/class pair
//
// Classes are created by the newclass instruction, or, for classes that a
// block's scripts declare but never create, when the block is first used
// (see abc_runtime.h). A class keeps its instance methods in the object
// under its "prototype" member and its static traits as its own members.
#pragma once
#include "swf/abc/abc_def.h"
#include "swf/vm/as_function.h"

namespace swf {

class as_class;

class as_3_function : public as_function {
 public:
  // method: an index into the block's methods; owner: the class whose
  // method this is (null for script and free functions).
  as_3_function(player* owner, abc_def* block, int method, as_class* cls);
  bool is(int type_id) const override { return type_id == AS_3_FUNCTION || as_function::is(type_id); }
  void operator()(const fn_call& fn) override;
  void collect_refs(array<as_object*>* out) const override;
  void clear_refs() override;

  abc_def*  get_abc() const { return m_abc.get(); }
  int       get_method() const { return m_method; }
  as_class* get_class() const;
  // The body of the method, null for a method without one.
  const abc_method_body* get_body() const;

 private:
  gc_ptr<abc_def>   m_abc;
  int               m_method;
  gc_ptr<as_object> m_class;
};

class as_class : public as_object {
 public:
  // Makes the class object of instance/class pair index of block: the
  // prototype (its own prototype is the base class's "prototype"), the
  // methods of both trait lists, and the base link. base may be null.
  as_class(player* owner, abc_def* block, int index, as_object* base);
  const char* to_string() override;
  // Statics first, then the instance prototype chain and the base classes.
  bool find_property(const base_stringi& name, as_object** owner) override;
  void collect_refs(array<as_object*>* out) const override;
  void clear_refs() override;

  abc_def*   get_abc() const { return m_abc.get(); }
  int        get_index() const { return m_index; }
  as_object* get_base() const { return m_base.get(); }
  as_object* get_prototype();
  const char* get_name() const { return m_abc->get_multiname_name(m_abc->m_instances[m_index].name); }

  // Creates an instance: a new object whose prototype is the class's,
  // then runs the instance initialiser on it with the arguments.
  gc_ptr<as_object> construct(as_environment* env, int nargs, int first_arg_bottom_index);
  // Runs the instance initialiser (and through constructsuper the base
  // classes') with this as the given object.
  void run_initialiser(as_object* obj, as_environment* env, int nargs, int first_arg_bottom_index);

 private:
  gc_ptr<abc_def>   m_abc;
  int               m_index;
  gc_ptr<as_object> m_base;
  base_string       m_text;
};

// Runs a method of block with this and the arguments (on env's stack, as
// fn_call lays them out). Used by as_3_function; exposed for the runtime.
as_value call_abc_method(abc_def* block, int method, as_class* cls, const fn_call& fn);

// Interpreter limits: how deeply methods may call each other, and how many
// instructions one outermost call may run, so that recursive class chains
// and endless loops in a damaged or hostile block end instead of hanging.
constexpr int ABC_MAX_CALL_DEPTH = 64;
constexpr int ABC_MAX_INSTRUCTIONS = 1000000;
// Lowers (or restores) the instruction limit, for the fuzz target.
void set_abc_instruction_limit(int limit);

}  // namespace swf
