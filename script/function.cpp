/*
 * Function objects hold a receiver and a captured scope chain, released in the destructor and in
 * release_references and reported by visit_references. Equality follows chains of bound closures
 * in a loop, and make_native_function builds an unbound function with method index -1.
 */
#include "script/function.h"

#include "script/cycle_collector.h"

namespace as3 {

Function::~Function() {
  ReleaseScope scope;
  ReleaseScope::release(receiver);
  ReleaseScope::release(scope_chain);
}

void Function::visit_references(ReferenceVisitor& visitor) const {
  Object::visit_references(visitor);
  visitor.visit(receiver);
  visitor.visit_shared(scope_chain);
}

void Function::release_references() {
  Object::release_references();
  ReleaseScope::release(receiver);
  ReleaseScope::release(scope_chain);
}

const NativeClass* Function::native_class() const {
  return &function_native_class;
}

bool Function::equals(const Object* other) const {
  // Receivers that are bound closures themselves compare by the same rule: a loop down the two
  // chains, not one native call per link.
  const Function* a = this;
  for (;;) {
    if (a == other) return true;
    const auto* b = dynamic_cast<const Function*>(other);
    // Native functions and unbound closures compare only by the identity already tested above.
    if (!b || !a->bound || !b->bound || a->method_index < 0 || a->method_index != b->method_index)
      return false;
    const auto* next = dynamic_cast<const Function*>(a->receiver.object_ptr());
    // Example: closures of method 3 bound to r and s compare as strict_equals(r, s), unless r is
    // itself a Function, in which case the loop goes on with r and s.
    if (!next || !b->receiver.is_object()) return strict_equals(a->receiver, b->receiver);
    a = next;
    other = b->receiver.object_ptr();
  }
}

Ref<Function> make_native_function(NativeFunction body, int arity) {
  auto function = make_ref<Function>();
  function->native_body = std::move(body);
  function->length = arity;
  return function;
}

}  // namespace as3
