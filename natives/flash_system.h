// flash.net.SharedObject (the saves, kept as ".sol" files in the save directory), flash.system's
// Capabilities and System, flash.desktop.NativeApplication and the game's Steam extension class,
// which answers false to everything.
#pragma once

#include <filesystem>
#include <string>

#include "script/native_class.h"
#include "script/object.h"

namespace as3 {
class Vm;
}

namespace natives {

// One named save: its data object and the file it is loaded from and flushed to.
class SharedObject : public as3::Object {
 public:
  SharedObject(std::string name, std::filesystem::path file);
  ~SharedObject() override;
  const as3::NativeClass* native_class() const override;
  // Cycle collection: the data object.
  void visit_references(as3::ReferenceVisitor& visitor) const override;
  void release_references() override;

  std::string name;
  std::filesystem::path file;  // the save directory joined with name + ".sol"
  as3::ObjectPtr data;         // a plain object; never null
  std::string reported;        // the last save failure printed, so that a repeat stays quiet
  bool kept_unread = false;    // the file exists but could not be read: never written or removed
};

class NativeApplication : public as3::Object {
 public:
  ~NativeApplication() override;
  const as3::NativeClass* native_class() const override;
};

class AneSteam : public as3::Object {
 public:
  ~AneSteam() override;
  const as3::NativeClass* native_class() const override;
};

// Drops every shared object that getLocal has made, so that the next run loads its saves anew
// (from the save directory it boots with). Called when a run's runtime shuts down.
void forget_shared_objects();

}  // namespace natives
