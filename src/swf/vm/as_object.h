// Script objects: members with flags, watches, the prototype link and the
// virtual operations every script-visible object answers.
//
//   as_object    members keyed by case-insensitive name, prototype chain
//   as_property  a getter/setter pair made by addProperty
//   player       owner of the object heap and the global object
#pragma once
#include <cstdint>

#include "swf/base/array.h"
#include "swf/base/base_string.h"
#include "swf/base/hash.h"
#include "swf/base/ref_counted.h"
#include "swf/vm/as_value.h"
#include "swf/vm/event_id.h"
#include "swf/vm/player.h"

namespace swf {

class as_environment;
class as_function;

// Run-time type ids answered by as_object::is.
enum as_type_id : int {
  AS_OBJECT = 0,
  AS_CHARACTER = 1,
  AS_SPRITE = 2,
  AS_FUNCTION = 3,
  AS_C_FUNCTION = 4,
  AS_S_FUNCTION = 5,
  AS_3_FUNCTION = 6,
  AS_MOVIE_DEF = 7,
  AS_MOVIE_DEF_SUB = 8,
  AS_CHARACTER_DEF = 9,
  AS_SPRITE_DEF = 10,
  AS_SOUND = 12,
  AS_KEY = 14,
  AS_ARRAY = 15,
  AS_CANVAS = 19,
  AS_EDIT_TEXT = 30,
  AS_TEXTFORMAT = 32,
  AS_MCLOADER = 33,
  AS_TIMER = 35,
};

using member_hash = hash<base_stringi, as_value, stringi_hash>;

struct as_watch {
  gc_ptr<as_function> func;
  as_value user_data;
};

class as_object : public ref_counted {
 public:
  explicit as_object(player* owner);
  ~as_object() override;

  virtual bool        is(int type_id) const { return type_id == AS_OBJECT; }
  virtual const char* to_string() { return "[object Object]"; }
  virtual double      to_number() { return 0.0; }
  virtual bool        to_bool() { return true; }
  virtual const char* type_of() { return "object"; }
  virtual bool        set_member(const base_stringi& name, const as_value& val);
  virtual bool        get_member(const base_stringi& name, as_value* val);
  virtual bool        find_property(const base_stringi& name, as_object** owner);
  virtual bool        on_event(const event_id& id);
  virtual void        enumerate(as_environment* env);
  virtual as_object*  get_proto() const { return m_proto.get(); }
  virtual bool        watch(const base_stringi& name, as_function* fn, const as_value& user);
  virtual bool        unwatch(const base_stringi& name);
  // Drops every object reference the members and the prototype hold; the
  // reachability pass calls it on unreachable objects to break cycles.
  virtual void        clear_refs();
  // Marks this object, and everything reachable from it, reached for the
  // heap's reachability pass.
  virtual void        this_alive();
  // Appends the objects this one holds references to (members, prototype;
  // characters add their children).
  virtual void        collect_refs(array<as_object*>* out) const;
  virtual bool        alive() const { return true; }
  virtual void        copy_to(as_object* target) const;
  virtual void        dump() const;
  virtual as_environment* get_environment() { return nullptr; }
  // The root movie of the clip tree this object belongs to (clips answer).
  virtual as_object*  find_root_movie() { return nullptr; }
  virtual void        advance(float delta_seconds) {}

  // Stores a member with the not-enumerated flag.
  void builtin_member(const base_stringi& name, const as_value& val);
  // Reads only the own members (no built-ins, no prototypes).
  bool get_own_member(const base_stringi& name, as_value* val) const;
  bool set_member_flags(const base_stringi& name, uint32_t flags);
  bool delete_member(const base_stringi& name);

  void   set_proto(as_object* proto) { m_proto = proto; }
  player* get_player() const { return m_player.get(); }
  void   set_player(player* p) { m_player = p; }
  const member_hash& members() const { return m_members; }

  // The number of the last reachability pass that reached this object.
  uint32_t get_reach_mark() const { return m_reach_mark; }
  void     set_reach_mark(uint32_t pass) { m_reach_mark = pass; }
  // The pass during which the object joined the heap; it is spared by
  // that pass even when nothing reaches it yet.
  uint32_t get_born_pass() const { return m_born_pass; }
  void     set_born_pass(uint32_t pass) { m_born_pass = pass; }

 protected:
  member_hash                                 m_members;
  hash<base_stringi, as_watch, stringi_hash>* m_watches = nullptr;   // created on first watch
  gc_ptr<as_object>                           m_proto;
  weak_ptr<player>                            m_player;
  uint32_t                                    m_reach_mark = 0;
  uint32_t                                    m_born_pass = 0;
};

class as_property : public ref_counted {
 public:
  as_property(as_function* getter, as_function* setter);
  void get(as_object* target, as_value* result) const;
  void set(as_object* target, const as_value& val) const;

  gc_ptr<as_function> m_getter;
  gc_ptr<as_function> m_setter;
};

// The process-wide table of built-in Object methods, consulted by
// get_member before an object's own members (filled by the built-in classes).
member_hash& builtin_object_methods();

}  // namespace swf
