#pragma once
// A picture of what the engine holds right now, as JSON, the way a scene inspector shows it:
// the clocks and the listener volume, then every object of the loaded scenes (the active scene,
// then the one that survives loads) with its components and their state. Templates (see
// Engine::markAsTemplate) and objects being destroyed are left out. Main thread, between
// frames or inside a hook; reads only.
//
// Shape:
//   {"time_scale", "listener_volume", "game_time", "real_time", "frame",
//    "scenes": [{"name", "build_index", "persistent", "objects": [
//       {"name", "path", "tag", "layer", "active_self", "active", "position", "rotation",
//        "scale", "components": [{"kind", "enabled", ...state of that kind}]}]}]}
// Objects are listed in creation order; "path" names the parents from the root,
// joined by '/'. Vectors are arrays; positions are world metres, rotations world Euler degrees,
// scales the world scale. "kind" is the component's class name without namespaces; behaviours
// also carry "behaviour": true. UI elements under a canvas carry their rect in window pixels
// ("screen_rect": left, bottom, right, top; origin bottom-left).
#include <string>
#include <typeinfo>
#include <vector>

namespace hw {
class GameObject;
}

namespace hw::inspect {

// The dump as JSON text, indented by `indent` blanks per level (negative: one line).
std::string sceneDumpJson(int indent = 1);

// Writes the dump to `path`, creating missing parent folders. False with the reason in `error`.
bool writeSceneDump(const std::string& path, std::string& error);

// Every object of the loaded scenes that takes part in the game, active or not, in creation order:
// templates and objects being destroyed are left out. Valid until the next frame.
std::vector<GameObject*> loadedObjects();

// The object's name after its parents' names from the root, joined by '/'.
std::string pathOf(const GameObject& object);

// The class name of a type as C++ spells it, without namespaces ("hw::Image" gives "Image").
std::string className(const std::type_info& type);

} // namespace hw::inspect
