// The script members of RegExp: a pattern and its flags, compiled when constructed.
#include <string>

#include "natives/classes.h"
#include "natives/regexp.h"
#include "script/args.h"
#include "script/bind.h"
#include "script/packages.h"
#include "script/vm.h"

namespace natives {

as3::NativeClass regexp_native_class;

namespace {

using as3::Args;
using as3::Value;

// new RegExp(pattern, flags): stores both texts, then compiles the pattern.
Value regexp_construct(as3::Vm&, const Value& self, Args args) {
  as3::bind::receiver<RegExpObject>(self)->compile(as3::string_or_empty_arg(args, 0),
                                                   as3::string_or_empty_arg(args, 1));
  return Value();
}

// test(text): whether the expression matches anywhere in the text.
bool regexp_test(as3::Vm&, RegExpObject& regexp, Args args) {
  return regexp.search(as3::string_or_empty_arg(args, 0)) >= 0;
}

}  // namespace

void register_regexp(as3::Vm& vm) {
  namespace bind = as3::bind;
  as3::NativeClass& cls = vm.add_class(regexp_native_class, std::string(as3::package::top_level), "RegExp",
                                       &as3::object_native_class, bind::creates<RegExpObject>());
  cls.construct_hook = regexp_construct;
  bind::getter<RegExpObject>(cls, "source", [](RegExpObject& r) { return r.source; });
  bind::method<RegExpObject>(cls, "test", 1, regexp_test);
}

}  // namespace natives
