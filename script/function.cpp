#include "script/function.h"

namespace as3 {

Function::~Function() {
  ReleaseScope scope;
  ReleaseScope::release(receiver);
}

const NativeClass* Function::native_class() const {
  return &function_native_class;
}

bool Function::equals(const Object* other) const {
  if (this == other) return true;
  const auto* f = dynamic_cast<const Function*>(other);
  if (!f || !bound || !f->bound || method_index < 0 || method_index != f->method_index) return false;
  return strict_equals(receiver, f->receiver);
}

std::shared_ptr<Function> make_native_function(NativeFunction body, int arity) {
  auto function = std::make_shared<Function>();
  function->native_body = std::move(body);
  function->length = arity;
  return function;
}

}  // namespace as3
