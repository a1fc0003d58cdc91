// flash.utils.Dictionary: an object that is nothing but its dynamic properties, keyed by text or by
// object identity.
#pragma once

#include "script/object.h"

namespace natives {

class Dictionary : public as3::Object {
 public:
  ~Dictionary() override;
  const as3::NativeClass* native_class() const override;
};

}  // namespace natives
