/*
 * Keeps the registered canvases, builds their draw list and delivers pointer events to their
 * components. Each root canvas is walked from its object down, and every step derives the child's
 * layout, alpha and mask from its parent's. Drawing and hit testing share this walk and the same
 * canvas order, so the last hittable graphic walked at a point is the one in front. A press is
 * remembered per finger: drags and the release go to the objects that received it, wherever the
 * finger is by then.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/ui/bar_widget.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite_painter.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <map>

namespace hw {
namespace {

// A control ends the climb from a hit graphic, so the objects above it do not get the press.
bool isControl(const Component& c) {
    return dynamic_cast<const Selectable*>(&c) || dynamic_cast<const PointerDragHandler*>(&c);
}

bool isPassive(const Component& c) { return dynamic_cast<const PointerPassive*>(&c) != nullptr; }

// Live components of an object, copied so that a hook may add components while we call them.
std::vector<Component*> liveComponents(GameObject& o) {
    std::vector<Component*> out;
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled()) out.push_back(c.get());
    return out;
}

// What a press at one point would reach: hit is the front graphic there, objects the receivers
// from it upwards, and primary the control among them, else the first receiver, else hit itself.
// The Refs in objects can be checked again later, as dispatch does before its calls.
struct Receivers {
    std::vector<Ref<GameObject>> objects;
    GameObject* primary = nullptr;
    GameObject* hit = nullptr;
};

class UiSystem final : public EngineSystem {
public:
    std::vector<Ref<Canvas>> canvases;
    // The receivers of each finger's press, kept by finger id until it is released.
    std::map<int, std::vector<Ref<GameObject>>> presses;
    UiDrawList drawList;

    void beforeFrame() override {
        for (const Touch& t : Input::pointerEvents()) dispatch(t);
    }

    // Presses still held are forgotten without an onPointerUp.
    void reset() override {
        canvases.clear();
        presses.clear();
        drawList.commands.clear();
        BarWidget::ValuePassed = 0;
    }

    // Root canvases that are live, back to front.
    std::vector<Canvas*> drawOrder() {
        // A canvas that went away without removeCanvas leaves an empty Ref behind.
        std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });
        // A canvas nested in another is left out here, because the walk from its root reaches it;
        // listing it too would draw it twice.
        std::vector<Canvas*> out;
        for (const Ref<Canvas>& c : canvases)
            if (c->isActiveAndEnabled() && ui::rootCanvasOf(c->gameObject()) == c.get()) out.push_back(c.get());
        // The sort is stable: canvases of equal sortingOrder keep the order they registered in,
        // the later one in front.
        std::stable_sort(out.begin(), out.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        return out;
    }

    // Finds the front graphic by walking back to front and letting each later hit replace the
    // earlier one, then climbs its parents to collect who receives the press.
    Receivers receiversAt(glm::vec2 p) {
        GameObject* hit = nullptr;
        for (Canvas* canvas : drawOrder())
            ui::walk(*canvas, [&](GameObject& o, const ui::WalkState& s) {
                if (!s.blocksRaycasts || (s.clip && !s.clip->contains(p))) return;
                // Most elements have no graphic: one remembered lookup instead of a cast per component.
                if (!o.getComponent<Graphic>()) return;
                for (const auto& c : o.components()) {
                    auto* g = dynamic_cast<Graphic*>(c.get());
                    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
                    // The same product that emitImage and emitText draw with: what is fully
                    // transparent lets the press through.
                    if (g->color.a * g->stateTint.a * s.alpha <= 0.f) continue;
                    // The point is brought into the element's own axes, so a turned or scaled
                    // element is tested by its real rect and not by its screen bounds.
                    glm::vec2 local = glm::vec2(glm::inverse(s.layout.toScreen) * glm::vec3(p, 1.f));
                    if (s.layout.rect.contains(local)) hit = &o;
                }
            });
        Receivers r;
        r.hit = hit;
        if (!hit) return r;
        GameObject* firstReceiver = nullptr;
        for (Transform* t = &hit->transform(); t; t = t->parent()) {
            GameObject& o = t->gameObject();
            bool receives = false, control = false;
            for (const auto& c : o.components()) {
                if (!c->isActiveAndEnabled() || isPassive(*c)) continue;
                receives = true;
                control = control || isControl(*c);
            }
            if (receives) {
                r.objects.emplace_back(&o);
                if (!firstReceiver) firstReceiver = &o;
            }
            if (control) {
                r.primary = &o;
                break;
            }
            // The climb ends at the root canvas's object, after that object had its turn. A nested
            // canvas is not its own root and is passed through.
            if (o.getComponent<Canvas>() && ui::rootCanvasOf(o) == o.getComponent<Canvas>()) break;
        }
        if (!r.primary) r.primary = firstReceiver ? firstReceiver : hit;
        return r;
    }

private:
    void dispatch(const Touch& t) {
        PointerEvent ev{t.fingerId, t.position};
        switch (t.phase) {
        case PointerPhase::Began: {
            // A finger that begins again without having ended is released first, so its earlier
            // receivers still get their onPointerUp.
            if (presses.count(t.fingerId)) release(t.fingerId, ev);
            Receivers r = receiversAt(t.position);
            // Without receivers no press is recorded, and this finger's later moves and its end
            // are ignored.
            if (r.objects.empty()) return;
            presses[t.fingerId] = r.objects;
            // The loop runs over its own list, so a hook may change presses. Objects and
            // components are checked again before each call, since an earlier hook may have
            // switched them off.
            for (const Ref<GameObject>& o : r.objects)
                if (o && o->activeInHierarchy())
                    for (Component* c : liveComponents(*o))
                        if (c->isActiveAndEnabled()) c->onPointerDown(ev);
            break;
        }
        case PointerPhase::Moved: {
            auto it = presses.find(t.fingerId);
            if (it == presses.end()) return;
            // Copied, because a handler may cause this entry to be removed while the loop runs.
            const std::vector<Ref<GameObject>> objects = it->second;
            for (const Ref<GameObject>& o : objects)
                if (o && o->getComponent<PointerDragHandler>() && o->activeInHierarchy())
                    for (Component* c : liveComponents(*o))
                        if (auto* h = dynamic_cast<PointerDragHandler*>(c); h && c->isActiveAndEnabled())
                            h->onPointerDrag(ev);
            break;
        }
        case PointerPhase::Ended:
            release(t.fingerId, ev);
            break;
        case PointerPhase::Stationary:
            break;
        }
    }

    void release(int pointer, const PointerEvent& ev) {
        auto it = presses.find(pointer);
        if (it == presses.end()) return;
        // The list is moved out and the entry erased before any hook runs, so to the hooks this
        // press is already over. Objects that are inactive by now get no onPointerUp.
        const std::vector<Ref<GameObject>> objects = std::move(it->second);
        presses.erase(it);
        for (const Ref<GameObject>& o : objects)
            if (o && o->activeInHierarchy())
                for (Component* c : liveComponents(*o))
                    if (c->isActiveAndEnabled()) c->onPointerUp(ev);
    }
};

UiSystem& system() {
    // Never destroyed: components still reach it while the engine's own static tears down.
    static UiSystem& s = *new UiSystem;
    // The initializer runs on the first call alone, so the system is added to the engine only once
    // however many builders and canvases ask for it.
    static const bool registered = [] {
        Input::install();
        Engine::get().addSystem(&s);
        ui::registerUiSprites();
        return true;
    }();
    (void)registered;
    return s;
}

} // namespace

namespace ui {

void install() { system(); }

void addCanvas(Canvas& canvas) {
    UiSystem& s = system();
    // A canvas already in the list keeps its place, so adding it again neither doubles it nor
    // brings it forward.
    for (const Ref<Canvas>& c : s.canvases)
        if (c.get() == &canvas) return;
    s.canvases.emplace_back(&canvas);
}

void removeCanvas(Canvas& canvas) {
    std::erase_if(system().canvases, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

// The climb does not stop at the first canvas found, so the outermost one wins; null when there is
// none.
Canvas* rootCanvasOf(const GameObject& element) {
    Canvas* root = nullptr;
    for (const Transform* t = &element.transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().getComponent<Canvas>()) root = c;
    return root;
}

// The root rect starts at the screen's origin and is only scaled: at a factor of 1.5 the canvas
// point (100, 40) lands on (150, 60).
UiLayout rootLayout(const Canvas& canvas) {
    const float sf = canvas.scaleFactor();
    UiLayout l;
    l.rect = {{0.f, 0.f}, canvas.size()};
    l.toScreen = glm::mat3(sf, 0.f, 0.f, 0.f, sf, 0.f, 0.f, 0.f, 1.f);
    return l;
}

UiLayout childLayout(const UiLayout& parent, const GameObject& child) {
    // These defaults let a child without a RectTransform fill its parent.
    glm::vec2 aMin{0.f}, aMax{1.f}, pivot{0.5f}, sizeDelta{0.f};
    if (const auto* rt = child.getComponent<RectTransform>()) {
        aMin = rt->anchorMin;
        aMax = rt->anchorMax;
        pivot = rt->pivot;
        sizeDelta = rt->sizeDelta;
    }
    const Transform& tr = child.transform();
    const glm::vec2 psize = parent.rect.size();
    // Anchors are fractions of the parent and sizeDelta is added to their span: in a parent 200
    // wide, anchors 0 to 1 with a sizeDelta of -20 give 180, and equal anchors give sizeDelta
    // itself.
    const glm::vec2 size = psize * (aMax - aMin) + sizeDelta;
    // The pivot's place in the parent: the pivot's share of the way between the anchors, then
    // moved by localPosition. In a parent spanning -100 to 100, anchors and pivot at 0.5 give -100
    // + 200 * 0.5 = 0.
    const glm::vec2 origin = parent.rect.min + psize * glm::mix(aMin, aMax, pivot) + glm::vec2(tr.localPosition());
    const glm::mat3 r = glm::mat3_cast(tr.localRotation());
    const glm::vec2 s = glm::vec2(tr.localScale());
    // Rotation's projection onto the screen plane: z turns it, x and y tilt it flat.
    const glm::mat3 local(r[0][0] * s.x, r[0][1] * s.x, 0.f, r[1][0] * s.y, r[1][1] * s.y, 0.f, origin.x, origin.y, 1.f);
    UiLayout l;
    l.toScreen = parent.toScreen * local;
    // The pivot is the local origin, so rotation and scale act around it: 100 wide with a pivot of
    // 0.5 spans -50 to 50.
    l.rect = {-pivot * size, (1.f - pivot) * size};
    return l;
}

namespace {
// The layout of an element at or below the root canvas's object, from the root down.
UiLayout layoutBelow(const Canvas& root, const GameObject& element) {
    if (&element == &root.gameObject()) return rootLayout(root);
    return childLayout(layoutBelow(root, element.transform().parent()->gameObject()), element);
}
} // namespace

// Unlike walk, this does not ask whether the objects are active; it only needs a canvas at or
// above the element.
std::optional<UiLayout> layoutOf(const GameObject& element) {
    const Canvas* root = rootCanvasOf(element);
    if (!root) return std::nullopt;
    return layoutBelow(*root, element);
}

namespace {
void walkFrom(GameObject& o, const WalkState& s, const WalkFn& fn) {
    // Parents come before their children and siblings in order, so a later one is drawn over an
    // earlier one.
    fn(o, s);
    for (Transform* child : o.transform().children()) {
        GameObject& c = child->gameObject();
        if (!c.activeSelf()) continue;
        // Each child starts from the parent's state, because decorate changes the state in place
        // and must not affect the next sibling.
        WalkState cs;
        cs.layout = childLayout(s.layout, c);
        cs.alpha = s.alpha;
        cs.blocksRaycasts = s.blocksRaycasts;
        cs.clip = s.clip;
        // Needs the layout set above for the mask's bounds. It runs before the visit, so a group
        // or mask also acts on its own object's graphics.
        decorate(c, cs);
        walkFrom(c, cs, fn);
    }
}
} // namespace

void decorate(GameObject& o, WalkState& s) {
    // Groups are few: the remembered lookup tells whether there is any to multiply in.
    if (o.getComponent<CanvasGroup>()) {
        for (const auto& comp : o.components()) {
            if (!comp->isActiveAndEnabled()) continue;
            if (auto* g = dynamic_cast<CanvasGroup*>(comp.get())) {
                // Nested groups multiply, 0.5 within 0.5 giving 0.25, and one group that does not
                // block raycasts turns them off for everything below it.
                s.alpha *= g->alpha;
                s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            }
        }
    }
    if (const auto* m = o.getComponent<RectMask>(); m && m->isActiveAndEnabled()) {
        // The clip is an upright screen rect, so a turned mask clips to the bounds of its corners.
        UiRect bounds = screenBounds(s.layout);
        if (s.clip) {
            bounds.min = glm::max(bounds.min, s.clip->min);
            // Nested masks intersect. Where they do not meet, max is raised to min, which gives an
            // empty rect instead of an inverted one: 80 to 120 within 0 to 50 becomes 80 to 80.
            bounds.max = glm::max(glm::min(bounds.max, s.clip->max), bounds.min);
        }
        s.clip = bounds;
    }
}

void walk(Canvas& canvas, const WalkFn& fn) {
    GameObject& root = canvas.gameObject();
    WalkState s;
    s.layout = rootLayout(canvas);
    decorate(root, s);
    walkFrom(root, s, fn);
}

UiRect screenBounds(const UiLayout& l) {
    const UiRect& r = l.rect;
    glm::vec2 corners[4] = {l.screenPoint(r.min), l.screenPoint({r.max.x, r.min.y}), l.screenPoint(r.max),
                            l.screenPoint({r.min.x, r.max.y})};
    // After a rotation any of the four corners can be the outermost, so all of them are compared.
    UiRect b{corners[0], corners[0]};
    for (glm::vec2 c : corners) {
        b.min = glm::min(b.min, c);
        b.max = glm::max(b.max, c);
    }
    return b;
}

// Rebuilds the one list the system owns, so a reference from an earlier call shows the new
// contents.
const UiDrawList& currentDrawList() {
    UiSystem& s = system();
    s.drawList.commands.clear();
    for (Canvas* canvas : s.drawOrder())
        walk(*canvas, [&](GameObject& o, const WalkState& ws) {
            if (!o.getComponent<Graphic>()) return;
            for (const auto& c : o.components()) {
                if (!c->isActiveAndEnabled()) continue;
                if (auto* img = dynamic_cast<Image*>(c.get()))
                    emitImage(*img, ws, s.drawList);
                else if (auto* txt = dynamic_cast<Text*>(c.get()))
                    emitText(*txt, ws, s.drawList);
            }
        });
    return s.drawList;
}

// Reports what a press here would reach, without sending any event.
PointerHit pointerHit(glm::vec2 windowPosition) {
    Receivers r = system().receiversAt(windowPosition);
    PointerHit out;
    out.graphic = r.hit;
    out.primary = r.primary;
    for (const Ref<GameObject>& o : r.objects) out.receivers.push_back(o.get());
    return out;
}

GameObject* hitTest(glm::vec2 windowPosition) { return system().receiversAt(windowPosition).primary; }

// False also for a parent of the control that takes the press, as the climb ends at that control.
bool reaches(glm::vec2 windowPosition, const GameObject& element) {
    Receivers r = system().receiversAt(windowPosition);
    return std::any_of(r.objects.begin(), r.objects.end(),
                       [&](const Ref<GameObject>& o) { return o.get() == &element; });
}

std::optional<glm::vec2> screenPointOf(GameObject* element) {
    if (!element) return std::nullopt;
    Canvas* root = rootCanvasOf(*element);
    // layoutOf would answer for a disabled canvas too, so that case is ruled out here.
    if (!root || !root->isActiveAndEnabled()) return std::nullopt;
    std::optional<UiLayout> l = layoutOf(*element);
    if (!l) return std::nullopt;
    return l->screenCenter();
}

} // namespace ui
} // namespace hw
