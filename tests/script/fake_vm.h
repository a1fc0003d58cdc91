// A stand-in for the virtual machine argument of native functions whose bodies never use it.
#pragma once

namespace as3 {
class Vm;
}

// Refers to storage that is not a virtual machine: only for bodies that ignore their machine.
inline as3::Vm& unused_vm() {
  alignas(16) static unsigned char storage[64];
  return *reinterpret_cast<as3::Vm*>(storage);
}
