/*
 * Sets the language, then rewrites in place the texts already held by objects of the active and
 * persistent scenes.
 */
#include "engine/ui/language_switch.h"

#include "engine/core/engine.h"
#include "engine/core/translation.h"
#include "engine/ui/text.h"

namespace hw {

bool switchLanguage(const std::string& code) {
    // A false result does not skip the walk below; it is only returned.
    const bool ok = translation::setLanguage(code);
    Engine& engine = Engine::get();
    const Scene* scenes[] = {engine.activeScene(), &engine.persistentScene()};
    for (const Scene* scene : scenes) {
        // Only the active scene can be null here; the other entry is an object's address.
        if (!scene) continue;
        for (const auto& object : scene->objects()) {
            if (!object) continue;
            for (const auto& c : object->components())
                if (auto* text = dynamic_cast<Text*>(c.get()))
                    if (auto now = translation::reworded(text->text)) text->text = std::move(*now);
        }
    }
    return ok;
}

} // namespace hw
