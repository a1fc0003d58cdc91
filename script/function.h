// Function objects: bytecode functions, method closures bound to a receiver, and native functions.
#pragma once

#include <memory>
#include <vector>

#include "script/native_class.h"
#include "script/object.h"
#include "script/ref.h"

namespace as3 {

class Function : public Object {
 public:
  ~Function() override;

  // The descriptor of Function.
  const NativeClass* native_class() const override;
  // Two bound closures of the same bytecode method are equal when their receivers are strictly
  // equal; otherwise identity.
  bool equals(const Object* other) const override;

  // The receiver and the scope chain (the native body's captures are not followed).
  void visit_references(ReferenceVisitor& visitor) const override;
  void release_references() override;

  bool is_native() const { return method_index < 0; }

  int method_index = -1;  // the bytecode method the interpreter runs; -1 for a native function
  Ref<const std::vector<Value>> scope_chain;  // captured scopes, outermost first
  ScriptClass* owner = nullptr;               // the class a method belongs to (for super)
  NativeFunction native_body;
  int length = 0;  // declared parameter count of a native function
  bool bound = false;
  Value receiver;  // of a bound closure
};

// A native function object: method index -1, the body, length = arity, not bound.
Ref<Function> make_native_function(NativeFunction body, int arity);

// The declared parameter count: the stored length of a native function, the parameter count of the
// bytecode method otherwise. Defined with the virtual machine, which holds the bytecode.
int function_length(const Function& function, const Vm& vm);

}  // namespace as3
