// Names the built-in descriptors before any test runs, as the virtual machine's registration does
// at start-up, so that text forms and receiver messages read as they do in the player.
#include <gtest/gtest.h>

#include "script/native_class.h"

namespace {

class BuiltinNames : public ::testing::Environment {
 public:
  void SetUp() override {
    as3::NativeClassRegistry registry;
    as3::NativeClass* object = &as3::object_native_class;
    as3::add_native_class(registry, *object, "", "Object", nullptr, {});
    as3::add_native_class(registry, as3::class_native_class, "", "Class", object, {});
    as3::add_native_class(registry, as3::event_dispatcher_native_class, "starling.events", "EventDispatcher",
                          object, {});
    as3::add_native_class(registry, as3::function_native_class, "", "Function", object, {});
    as3::add_native_class(registry, as3::array_native_class, "", "Array", object, {});
    as3::add_native_class(registry, as3::vector_native_class, "__AS3__.vec", "Vector", object, {});
  }
};

[[maybe_unused]] ::testing::Environment* const builtin_names =
    ::testing::AddGlobalTestEnvironment(new BuiltinNames);

}  // namespace
