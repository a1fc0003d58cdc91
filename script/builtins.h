// The classes every script needs before any native module loads: Object, Class, Function, Array,
// Vector and the class record of starling.events.EventDispatcher (whose members the display code
// adds later).
#pragma once

namespace as3 {

class NativeClass;
class Vm;

// Registers the six built-in classes with their members, factories and hooks, in this order:
// Object, Class, starling.events.EventDispatcher, Function, Array, __AS3__.vec.Vector. Run once by
// the virtual machine's constructor.
void register_builtins(Vm& vm);

// Object's members (hasOwnProperty, toString) and its call hook (Object(v)).
void register_object_members(NativeClass& object);
// Function's members (length, call, apply).
void register_function_members(NativeClass& function);

// The member table shared by Array and Vector (length, push, pop, shift, unshift, indexOf,
// lastIndexOf, removeAt, insertAt, splice, slice, concat, join, reverse, sort, forEach, toString).
void register_array_methods(NativeClass& descriptor);

// Array's construct hook (new Array(...)) and call hook (Array(...)).
void register_array_hooks(NativeClass& array);
// Vector's property fixed and its call hook (Vector.<T>(list)).
void register_vector_members(NativeClass& vector);

}  // namespace as3
