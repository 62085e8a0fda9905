/*
 * Builds a JSON snapshot of the running engine in one downward pass: sceneDumpJson reads the
 * clocks, sceneJson picks a scene's objects, and objectJson and componentJson fill in the rest.
 * State that depends on a component's kind is found by dynamic_cast in addUiState and
 * addWorldState, which add keys to the same JSON object. takesPart is the single filter behind
 * both the dump and loadedObjects, so the two list the same objects. The json type keeps its keys
 * sorted, so the text shows them alphabetically, not in the order they are assigned here.
 */
#include "engine/inspect/scene_dump.h"

#include "engine/core/file_write.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sits_on.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"
#include "engine/ui/text_fit.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_system.h"

#include <cxxabi.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace hw::inspect {

namespace {

using nlohmann::json;

// Floats read back as floats: four decimals keep metres and alphas exact enough without the
// noise of the float-to-double widening. NaN and infinities stay visible as null.
json num(double v) {
    if (!std::isfinite(v)) return nullptr;
    // A float 0.3 widens to about 0.3000000119; times 1e4 it rounds to 3000, and dividing gives a
    // double that prints as 0.3.
    return std::round(v * 1e4) / 1e4;
}
json vec(glm::vec2 v) { return json::array({num(v.x), num(v.y)}); }
json vec(glm::vec3 v) { return json::array({num(v.x), num(v.y), num(v.z)}); }

// Templates take no part in the game: a template root is active itself yet never active in
// the hierarchy, while every object above it is active itself.
bool insideTemplate(const GameObject& o) {
    // Looks for inactivity that no switch explains. A switched-off object on the way up, or the
    // object itself, is an ordinary reason and gives false; if every activeSelf is on and the
    // object is still inactive, it belongs to a template.
    if (o.activeInHierarchy()) return false;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// insideTemplate alone misses a switched-off child of a template, because the child's own flag
// seems to explain its inactivity. Asking the same of each ancestor finds the template root, whose
// own chain is all switched on.
bool underTemplate(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (insideTemplate(t->gameObject())) return true;
    return false;
}

// The casts are separate ifs, not an else chain, so a component that matches several types gets
// the keys of each. Keys of types it does not match are absent.
void addUiState(const Component& c, json& j) {
    if (const auto* rt = dynamic_cast<const RectTransform*>(&c)) {
        j["anchored_position"] = vec(rt->anchoredPosition());
        j["size_delta"] = vec(rt->sizeDelta);
        if (const auto layout = ui::layoutOf(c.gameObject())) {
            const UiRect r = layout->rect;
            glm::vec2 lo = layout->screenPoint(r.min), hi = lo;
            // All four corners are needed in case the layout turns the rect. For a unit square
            // turned by 45 degrees, min and max land on the same x and would give zero width; the
            // other two corners give the true 1.41.
            for (glm::vec2 p : {r.min, glm::vec2(r.max.x, r.min.y), r.max, glm::vec2(r.min.x, r.max.y)}) {
                lo = glm::min(lo, layout->screenPoint(p));
                hi = glm::max(hi, layout->screenPoint(p));
            }
            j["screen_rect"] = json::array({num(lo.x), num(lo.y), num(hi.x), num(hi.y)});
        }
    }
    if (const auto* g = dynamic_cast<const Graphic*>(&c)) {
        j["alpha"] = num(g->color.a);
        j["raycast_target"] = g->raycastTarget;
    }
    if (const auto* img = dynamic_cast<const Image*>(&c)) {
        j["sprite"] = img->sprite ? img->sprite->name : "";
        j["fill_amount"] = num(img->fillAmount);
    }
    if (const auto* t = dynamic_cast<const Text*>(&c)) {
        j["text"] = t->text;
        j["font_size"] = num(t->fontSize);
        // As drawn on this screen: the font size in pixels after any shrinking, and the size the
        // text takes, to hold against screen_rect. Only when a font can measure it.
        if (const auto layout = ui::layoutOf(c.gameObject()))
            if (const auto fit = fitText(t->text, t->fontSize * layout->pixelScale(), t->bold, ui::screenBounds(*layout).size())) {
                j["drawn_font_size"] = fit->pixelSize;
                j["text_size"] = vec(fit->size);
            }
    }
    if (const auto* s = dynamic_cast<const Selectable*>(&c)) {
        j["interactable"] = s->interactable;
        j["pressed"] = s->pressed();
    }
    if (const auto* s = dynamic_cast<const Slider*>(&c)) j["value"] = num(s->value());
    if (const auto* w = dynamic_cast<const SteeringWheel*>(&c)) j["value"] = num(w->value());
    // A joystick's "value" is a two-number array, while a slider's or steering wheel's is a single
    // number, so readers must look at "kind" first.
    if (const auto* js = dynamic_cast<const Joystick*>(&c)) j["value"] = vec(js->value());
    if (const auto* cv = dynamic_cast<const Canvas*>(&c)) j["sorting_order"] = cv->sortingOrder;
    // Names the base by its path, or gives an empty string when there is none.
    if (const auto* on = dynamic_cast<const SitsOn*>(&c)) j["sits_on"] = on->base ? pathOf(*on->base.get()) : "";
    if (const auto* cg = dynamic_cast<const CanvasGroup*>(&c)) {
        j["alpha"] = num(cg->alpha);
        j["blocks_raycasts"] = cg->blocksRaycasts;
    }
}

void addWorldState(const Component& c, json& j) {
    if (const auto* rb = dynamic_cast<const Rigidbody*>(&c)) {
        j["velocity"] = vec(rb->velocity());
        j["kinematic"] = rb->isKinematic;
        j["mass"] = num(rb->mass);
    }
    if (const auto* col = dynamic_cast<const Collider*>(&c)) j["trigger"] = col->isTrigger;
    if (const auto* w = dynamic_cast<const WheelCollider*>(&c)) {
        j["rpm"] = num(w->rpm());
        j["grounded"] = w->isGrounded();
        j["motor_torque"] = num(w->motorTorque);
        j["brake_torque"] = num(w->brakeTorque);
        j["steer_angle"] = num(w->steerAngle);
    }
    if (const auto* a = dynamic_cast<const AudioSource*>(&c)) {
        j["clip"] = a->clip ? a->clip->name() : "";
        j["volume"] = num(a->volume);
        j["pitch"] = num(a->pitch);
        j["playing"] = a->isPlaying();
        j["loop"] = a->loop;
        j["mute"] = a->mute;
    }
    if (const auto* cam = dynamic_cast<const Camera*>(&c)) j["field_of_view"] = num(cam->fieldOfView);
    if (const auto* l = dynamic_cast<const Light*>(&c)) j["intensity"] = num(l->intensity);
    if (const auto* p = dynamic_cast<const ParticleEmitter*>(&c)) {
        j["playing"] = p->isPlaying();
        j["particles"] = p->particleCount();
    }
}

json componentJson(const Component& c) {
    json j;
    // typeid on a reference to a polymorphic object yields its most derived class, so a game's own
    // subclass is listed under its own name.
    j["kind"] = className(typeid(c));
    j["enabled"] = c.enabled();
    if (dynamic_cast<const Behaviour*>(&c)) j["behaviour"] = true;
    addUiState(c, j);
    addWorldState(c, j);
    return j;
}

json objectJson(const GameObject& o) {
    json j;
    j["name"] = o.name;
    j["path"] = pathOf(o);
    j["tag"] = o.tag;
    j["layer"] = o.layer;
    j["active_self"] = o.activeSelf();
    j["active"] = o.activeInHierarchy();
    const Transform& t = o.transform();
    j["position"] = vec(t.position());
    j["rotation"] = vec(t.eulerAngles());
    j["scale"] = vec(t.lossyScale());
    // Made as an array up front: a default json value is null, so an object without components
    // would otherwise show null instead of [].
    json comps = json::array();
    for (const auto& c : o.components())
        if (c) comps.push_back(componentJson(*c));
    j["components"] = std::move(comps);
    return j;
}

// An object leaves the dump as soon as it is marked as being destroyed, even while its scene still
// lists it.
bool takesPart(const GameObject& o) { return !o.destroying() && !underTemplate(o); }

json sceneJson(const Scene& scene, bool persistent) {
    json j;
    j["name"] = scene.name();
    j["build_index"] = scene.buildIndex();
    j["persistent"] = persistent;
    json objects = json::array();
    for (const auto& o : scene.objects())
        if (o && takesPart(*o)) objects.push_back(objectJson(*o));
    j["objects"] = std::move(objects);
    return j;
}

} // namespace

// The pointers are borrowed from the scenes, which keep ownership. Objects of the active scene
// come first, then the persistent ones.
std::vector<GameObject*> loadedObjects() {
    Engine& engine = Engine::get();
    std::vector<GameObject*> out;
    const Scene* scenes[] = {engine.activeScene(), &engine.persistentScene()};
    for (const Scene* scene : scenes) {
        if (!scene) continue;
        for (const auto& o : scene->objects())
            if (o && takesPart(*o)) out.push_back(o.get());
    }
    return out;
}

// Built from the leaf up by prepending: "wheel", then "car/wheel", then "root/car/wheel". Siblings
// with equal names get equal paths, so a path is not a unique key.
std::string pathOf(const GameObject& object) {
    std::string path = object.name;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

std::string className(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it must be released with std::free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    // If demangling fails, the raw mangled name goes through the same loop, so the result is never
    // a null string.
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop every namespace qualifier, the anonymous one included, but keep template arguments.
    std::string out;
    // Start in `out` of the word being copied; "::" cuts back to it. For "a::B<c::D>", "a" is
    // dropped, "B<" moves the start to 2, "c" is dropped back to there, and the result is "B<D>".
    size_t word = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            out.resize(word);
            ++i;
            continue;
        }
        const char ch = name[i];
        if (ch == '<' || ch == ',' || ch == ' ' || ch == '>') {
            out += ch;
            word = out.size();
        } else if (ch == '(' && name.compare(i, 21, "(anonymous namespace)") == 0) {
            // Copied whole because its inner space would otherwise start a new word, and
            // "hw::(anonymous namespace)::Foo" would come out as "(anonymous Foo". The "::" after
            // it then removes it. The step of 20 plus the loop's own ++i covers its 21 characters.
            out += "(anonymous namespace)";
            i += 20;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string sceneDumpJson(int indent) {
    Engine& engine = Engine::get();
    json j;
    j["time_scale"] = num(Time::timeScale());
    j["listener_volume"] = num(AudioListener::volume());
    j["game_time"] = num(Time::time());
    j["real_time"] = num(Time::realtimeSinceStartup());
    j["frame"] = Time::frameCount();
    json scenes = json::array();
    // Without an active scene the list holds just the persistent one.
    if (Scene* active = engine.activeScene()) scenes.push_back(sceneJson(*active, false));
    scenes.push_back(sceneJson(engine.persistentScene(), true));
    j["scenes"] = std::move(scenes);
    // Names and texts may hold invalid UTF-8, on which the default strict handler throws;
    // `replace` substitutes U+FFFD so the dump still comes out. Valid non-ASCII characters are
    // written unescaped.
    return j.dump(indent, ' ', false, json::error_handler_t::replace);
}

bool writeSceneDump(const std::string& path, std::string& error) {
    // The whole text exists in memory before the write begins.
    return writeWholeFile(path, sceneDumpJson() + "\n", error);
}

} // namespace hw::inspect
