// The registration of the game's own script classes, in the order they are declared.
#include "game/classes.h"

namespace game {

void register_game_classes(as3::Vm& vm) {
  register_assets(vm);
  register_timelines(vm);
  register_radodu(vm);
  register_main(vm);
}

}  // namespace game
