// The process-wide record through which natives reach the asset store, the renderer, the default
// juggler and the shared random generator.
#pragma once

#include <memory>
#include <random>

#include "animation/juggler.h"
#include "script/ref.h"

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
  // The default juggler, advanced every frame; a new one with every record.
  as3::Ref<animation::Juggler> juggler = as3::make_ref<animation::Juggler>();
  std::mt19937 random{1};  // the same sequence in every run
};

// The record, built on first use. Shutdown assigns a fresh RuntimeGlobals to it.
RuntimeGlobals& runtime_globals();

}  // namespace runtime
