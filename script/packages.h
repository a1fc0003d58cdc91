// The package names that native classes and functions are registered under.
#pragma once

#include <string_view>

namespace as3::package {

// The empty name marks top-level classes. Vm::get_primitive_property looks only at classes whose
// package is empty when it resolves String, Number and Boolean members.
inline constexpr std::string_view top_level = "";
// The package name under which the vector classes are registered.
inline constexpr std::string_view vector = "__AS3__.vec";
inline constexpr std::string_view flash_desktop = "flash.desktop";
inline constexpr std::string_view flash_display = "flash.display";
inline constexpr std::string_view flash_events = "flash.events";
inline constexpr std::string_view flash_geom = "flash.geom";
inline constexpr std::string_view flash_media = "flash.media";
inline constexpr std::string_view flash_net = "flash.net";
inline constexpr std::string_view flash_system = "flash.system";
inline constexpr std::string_view flash_ui = "flash.ui";
inline constexpr std::string_view flash_utils = "flash.utils";
inline constexpr std::string_view starling_animation = "starling.animation";
inline constexpr std::string_view starling_core = "starling.core";
inline constexpr std::string_view starling_display = "starling.display";
inline constexpr std::string_view starling_events = "starling.events";

}  // namespace as3::package
