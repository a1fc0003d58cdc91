// The process-wide record through which natives reach the asset store, the renderer, the default
// juggler and the shared random generator.
#pragma once

#include <random>

#include "script/ref.h"

namespace animation {
class Juggler;
}
namespace game {
class AssetStore;
}
namespace gfx {
class Gfx;
}

namespace runtime {

struct RuntimeGlobals {
  game::AssetStore* asset_store = nullptr;  // not owning; set by the game state for its lifetime
  gfx::Gfx* renderer = nullptr;             // not owning; set and reset with asset_store
  // The default juggler, advanced every frame: made by animation::default_juggler() on first use, so
  // each record gets a new one.
  as3::Ref<animation::Juggler> juggler;
  std::mt19937 random{1};  // the same sequence in every run
};

// The record, built on first use. Shutdown assigns a fresh RuntimeGlobals to it.
RuntimeGlobals& runtime_globals();

}  // namespace runtime
