// flash.net.SharedObject: one object per name for the whole run, loaded from its ".sol" file on the
// first getLocal and written back whole by flush.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "files/file_io.h"
#include "natives/classes.h"
#include "natives/error_messages.h"
#include "natives/flash_system.h"
#include "natives/shared_object_file.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/cycle_collector.h"
#include "script/error.h"
#include "script/packages.h"
#include "script/ref.h"
#include "script/vm.h"

namespace natives {

namespace bind = as3::bind;
using as3::Args;
using as3::Value;
using as3::Vm;

as3::NativeClass shared_object_native_class;

SharedObject::SharedObject(std::string name_, std::filesystem::path file_)
    : name(std::move(name_)), file(std::move(file_)), data(as3::make_ref<as3::Object>()) {}
SharedObject::~SharedObject() {
  as3::ReleaseScope scope;
  Value held = Value::object(std::move(data));
  as3::ReleaseScope::release(held);
}
void SharedObject::visit_references(as3::ReferenceVisitor& visitor) const {
  as3::Object::visit_references(visitor);
  visitor.visit(data);
}

void SharedObject::release_references() {
  as3::Object::release_references();
  // The data object is never null: it stays, and when it is garbage too its own references go.
}

const as3::NativeClass* SharedObject::native_class() const {
  return &shared_object_native_class;
}

namespace {

// Every object getLocal has made in this run, by name.
std::map<std::string, as3::Ref<SharedObject>>& registry() {
  static std::map<std::string, as3::Ref<SharedObject>> objects;
  return objects;
}

// The name as a message shows it: a zero byte as \0.
std::string shown(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

// A name becomes a file name in the save directory: one that could leave the directory or be cut
// short there is refused.
void check_name(const std::string& name) {
  if (name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    as3::raise<ErrorKind::SharedObjectName>(shown(name));
}

Value to_script(const SolValue& value) {
  switch (value.index()) {
    case 1:
      return Value::boolean(std::get<bool>(value));
    case 2:
      return Value::number(std::get<double>(value));
    case 3:
      return as3::make_string_value(std::get<std::string>(value));
    default:
      return Value::null();
  }
}

// (name): the shared object of that name, made and loaded from its file on the first request.
// undefined and null name the object of the empty name (the file ".sol").
Value shared_object_get_local(Vm&, Args args) {
  const Value& arg = as3::arg(args, 0);
  const std::string name = arg.is_nullish() ? std::string() : as3::to_string(arg);
  check_name(name);
  auto found = registry().find(name);
  if (found != registry().end()) return as3::make_object_value(found->second);
  // Registered only once loaded: a load that fails part of the way leaves no half-read object behind.
  auto so = as3::make_ref<SharedObject>(name, save_directory / (name + ".sol"));
  as3::Object& data = *so->data;
  const std::string unreadable = read_sol_file(so->file, [&data](SolEntry& property) {
    data.set_dynamic(as3::make_string_value(property.name), to_script(property.value));
  });
  if (!unreadable.empty()) {
    // The player's progress may be in there: it is neither written over nor removed in this run.
    so->kept_unread = true;
    std::fprintf(stderr,
                 "korvanel: cannot read the save %s: %s; it is kept as it is and not saved to in this run\n",
                 files::path_to_string(so->file).c_str(), unreadable.c_str());
  }
  registry().emplace(name, so);
  return as3::make_object_value(std::move(so));
}

// The data object.
Value shared_object_data(SharedObject& so) {
  return as3::make_object_value(so.data);
}

// Prints the failure of a save's file operation, a repeat of the same failure only once.
void report(SharedObject& so, const char* what, const std::string& reason) {
  const std::string message = "korvanel: cannot " + std::string(what) + " " + shown(so.name) + ": " + reason;
  if (message != so.reported) {
    std::fprintf(stderr, "%s\n", message.c_str());
    so.reported = message;
  }
}

// Writes the null, Boolean, Number and String properties of the data to the file, replacing it
// whole: "flushed". When the file cannot be written the old one stays, the failure is printed
// (a repeat of the same failure only once) and the result is "pending": not saved yet. A file that
// could not be read is never written: "pending", already reported when it was read.
std::string shared_object_flush(Vm&, SharedObject& so, Args) {
  if (so.kept_unread) return "pending";
  std::string text;
  const as3::Object& data = *so.data;
  for (uint32_t cursor = data.next_name_index(0); cursor != 0; cursor = data.next_name_index(cursor)) {
    const Value value = data.next_value(cursor);
    SolValue stored;
    switch (value.kind()) {
      case Value::Kind::Null:
        break;
      case Value::Kind::Boolean:
        stored = value.as_boolean();
        break;
      case Value::Kind::Number:
        stored = value.as_number();
        break;
      case Value::Kind::String:
        stored = value.as_string();
        break;
      default:
        continue;
    }
    append_sol_line(text, as3::to_string(data.next_name(cursor)), stored);
  }
  const std::string reason = write_sol_file(so.file, text);
  if (reason.empty()) {
    so.reported.clear();
    return "flushed";
  }
  report(so, "save", reason);
  return "pending";
}

// Empties the data (a new object: the old one is no longer saved) and removes the file. A file
// that cannot be removed stays, and the failure is printed as flush prints its own; a file that
// could not be read is not removed.
void shared_object_clear(Vm&, SharedObject& so, Args) {
  {
    as3::ReleaseScope scope;
    Value old = Value::object(std::exchange(so.data, as3::make_ref<as3::Object>()));
    as3::ReleaseScope::release(old);
  }
  if (so.kept_unread) return;
  const std::string reason = remove_sol_file(so.file);
  if (reason.empty()) {
    so.reported.clear();
  } else {
    report(so, "clear", reason);
  }
}

}  // namespace

void forget_shared_objects() {
  as3::ReleaseScope scope;
  registry().clear();
}

void register_shared_object(Vm& vm) {
  as3::NativeClass& cls = vm.add_class(shared_object_native_class, std::string(as3::package::flash_net),
                                       "SharedObject", &as3::object_native_class, {});
  bind::static_method(cls, "getLocal", 1, shared_object_get_local);
  bind::getter<SharedObject>(cls, "data", shared_object_data);
  bind::method<SharedObject>(cls, "flush", 1, shared_object_flush);
  bind::method<SharedObject>(cls, "clear", 0, shared_object_clear);
}

}  // namespace natives
