/*
 * Builds a street scene in code: sky, fog, sun, camera, city, a parked truck and, if asked, rain,
 * with a sample UI on top for the full scene. buildShowcaseWorld sets the look first, fills the
 * "City" object, batches its meshes and only then adds the truck and the rain. Nearly all scenery
 * goes through place, which makes one object with one mesh. Variation comes from running indices
 * instead of random numbers, so each build gives the same street. The street runs along z with its
 * centre line at x 0, and many positions below depend on its 9 m width.
 */
#include "content/scenes/showcase.h"

#include "content/setpieces/rain.h"
#include "content/trucks/truck_prefab.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shapes.h"
#include "engine/render/render_settings.h"
#include "engine/render/sprite.h"
#include "engine/render/static_batch.h"
#include "engine/ui/ui_builder.h"

#include <algorithm>
#include <array>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>

using hw::GameObject;

namespace {

// `position` is set after parenting and through setPosition, not setLocalPosition. The scenery's
// parent, "City", is never moved from where it is created. Without a texture the mesh shows its
// own colours.
GameObject* place(const std::string& name, GameObject* parent, glm::vec3 position, hw::MeshRef mesh,
                  hw::SpriteRef texture = nullptr) {
    GameObject* o = hw::createObject(name, parent);
    o->transform().setPosition(position);
    auto* r = o->addComponent<hw::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->texture = std::move(texture);
    return o;
}

// An orange billboard with white chevrons (a simple texture on a mesh).
hw::SpriteRef billboardArt() {
    const std::string name = "showcase/billboard";
    // The picture is painted once and registered under its name; later billboards get the same
    // sprite.
    if (hw::SpriteRef s = hw::findSprite(name)) return s;
    auto s = std::make_shared<hw::Sprite>();
    s->name = name;
    s->width = 64;
    s->height = 32;
    s->rgba.resize(64 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &s->rgba[static_cast<size_t>(y * 64 + x) * 4];
            // Adding the distance from the middle row shifts the stripes sideways, which bends
            // them into chevrons. Row 16 is white at x 16 to 20, row 8 at 24 to 28 for the same
            // chevron's neighbour, 8 pixels back from the next one at 32, so the tips point to
            // higher x.
            const int d = (x + std::abs(y - 16)) % 16;
            const bool border = x < 2 || x > 61 || y < 2 || y > 29;
            const bool chevron = !border && d < 5 && x > 8 && x < 56;
            p[0] = border ? 250 : chevron ? 255 : 240;
            p[1] = border ? 250 : chevron ? 255 : 130;
            p[2] = border ? 250 : chevron ? 255 : 40;
            p[3] = 255;
        }
    }
    hw::registerSprite(s);
    return s;
}

// A building of `floors` storeys with a window on every bay of every side and a flat roof; the
// windows are geometry (a software rasteriser draws triangles far cheaper than texture pixels).
void building(GameObject* parent, glm::vec3 base, glm::vec2 footprint, int floors, glm::vec4 color, int seed) {
    const float storey = 3.2f;
    const float height = storey * static_cast<float>(floors);
    // The box is centred on its own origin, so window heights below start at -height / 2 and the
    // finished mesh is placed half its height above `base`.
    auto walls = hw::makeBox({footprint.x, height, footprint.y}, color);
    const auto pane = hw::makePlane({1.4f, 1.8f});
    struct Side {
        glm::vec3 normal;
        float width;
        glm::mat4 turn;
    };
    // A plane lies flat facing up; `turn` tips it so that it faces along `normal`. The two must be
    // changed together.
    const Side sides[] = {
        {{0, 0, 1}, footprint.x, glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(1, 0, 0))},
        {{0, 0, -1}, footprint.x, glm::rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(1, 0, 0))},
        {{1, 0, 0}, footprint.y, glm::rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(0, 0, 1))},
        {{-1, 0, 0}, footprint.y, glm::rotate(glm::mat4(1.f), glm::radians(90.f), glm::vec3(0, 0, 1))},
    };
    for (const Side& side : sides) {
        // Bays are at least 3.5 m wide, except that a narrower wall still gets one. A 15 m side
        // gives 4 bays of 3.75 m, with centres at -5.625, -1.875, 1.875 and 5.625.
        const int bays = std::max(1, static_cast<int>(side.width / 3.5f));
        const glm::vec3 along = glm::vec3(side.normal.z, 0, -side.normal.x) * (side.width / static_cast<float>(bays));
        // Half the building's size along the normal, plus 3 cm so that the panes stand clear of
        // the wall and do not flicker against it.
        const float depth = (std::abs(side.normal.x) > 0.5f ? footprint.x : footprint.y) * 0.5f + 0.03f;
        for (int f = 0; f < floors; ++f) {
            for (int b = 0; b < bays; ++b) {
                const glm::vec3 at = side.normal * depth + along * (static_cast<float>(b) - 0.5f * static_cast<float>(bays - 1)) +
                                     glm::vec3(0, -height * 0.5f + storey * (static_cast<float>(f) + 0.55f), 0);
                // Most panes reflect the sky; a few show a warm lit room.
                const bool lit = (seed * 7 + f * 13 + b * 5) % 11 == 0;
                // The choice is fixed by building, floor and bay, not by side, so equal floors and
                // bays match on all four walls. In building 0, floor 3, bay 1 is lit: 39 + 5 = 44,
                // a multiple of 11.
                const glm::vec4 glass = lit ? glm::vec4(1.f, 0.86f, 0.55f, 1.f) : glm::vec4(0.36f, 0.52f, 0.72f, 1.f);
                // The panes are added to the walls' mesh, which keeps a building's walls and
                // windows a single object.
                hw::appendMesh(*walls, *pane, glm::translate(glm::mat4(1.f), at) * side.turn, glass);
            }
        }
    }
    place("Building", parent, base + glm::vec3(0, height * 0.5f, 0), walls);
    const glm::vec4 roof(color.r * 0.62f, color.g * 0.62f, color.b * 0.66f, 1.f);
    place("Roof", parent, base + glm::vec3(0, height + 0.25f, 0),
          hw::makeBox({footprint.x + 0.5f, 0.5f, footprint.y + 0.5f}, roof));
    // The box spans 0.4 to 1.8 m above the walls, so its foot sinks 0.1 m into the 0.5 m roof slab
    // and leaves no gap.
    place("RoofBox", parent, base + glm::vec3(footprint.x * 0.2f, height + 1.1f, -footprint.y * 0.15f),
          hw::makeBox({2.2f, 1.4f, 2.2f}, {0.82f, 0.83f, 0.85f, 1.f}));
    if (seed % 4 == 1) {
        // A billboard on the roof, turned to the street.
        place("Billboard", parent, base + glm::vec3(0, height + 3.4f, 0), hw::makeBox({0.25f, 3.f, 6.f}), billboardArt());
        place("BillboardPost", parent, base + glm::vec3(0, height + 1.f, 0),
              hw::makeBox({0.3f, 2.f, 0.3f}, {0.5f, 0.5f, 0.52f, 1.f}));
    }
}

// All offsets and sizes scale with `size`, so the trunk's foot stays on `base`; the second,
// smaller crown overlaps the first.
void tree(GameObject* parent, glm::vec3 base, float size) {
    place("Trunk", parent, base + glm::vec3(0, 0.9f * size, 0), hw::makeCylinder(0.18f * size, 1.8f * size, 6, {0.5f, 0.34f, 0.22f, 1.f}));
    place("Crown", parent, base + glm::vec3(0, 3.1f * size, 0), hw::makeCone(1.5f * size, 3.6f * size, 7, {0.3f, 0.62f, 0.3f, 1.f}));
    place("Crown", parent, base + glm::vec3(0, 4.4f * size, 0), hw::makeCone(1.1f * size, 2.4f * size, 7, {0.36f, 0.7f, 0.34f, 1.f}));
}

void city(GameObject* root) {
    // Grass beside the street only: the street's own surfaces cover the middle, and a software
    // rasteriser pays for every layer it shades.
    for (float side : {-1.f, 1.f})
        place("Ground", root, {side * (8.5f + 170.f), 0, 0}, hw::makePlane({340, 700}, {0.47f, 0.72f, 0.38f, 1.f}));
    hw::RoadStyle style;
    style.width = 9.f;
    // The surfaces meet edge to edge: road to x 4.5, pavement 4.5 to 8.5, grass from 8.5. The
    // small heights (0, 0.01, 0.015) keep the roads above the grass, and the crossing road is made
    // in two halves that stop at the street's edge.
    place("Road", root, {0, 0.01f, 0}, hw::makeRoad({{0, 0, -350}, {0, 0, 350}}, style));
    style.solidCentre = false;
    place("CrossRoad", root, {0, 0.015f, 0}, hw::makeRoad({{-350, 0, 46}, {-4.5f, 0, 46}}, style));
    place("CrossRoad", root, {0, 0.015f, 0}, hw::makeRoad({{4.5f, 0, 46}, {350, 0, 46}}, style));
    // Pavements up to the crossing road on both sides of it.
    for (float side : {-1.f, 1.f}) {
        // The gap from 41.5 to 50.5 is the crossing road, 9 m wide around z 46. Changing the
        // style's width means changing these numbers too.
        for (glm::vec2 span : {glm::vec2(-350.f, 41.5f), glm::vec2(50.5f, 350.f)}) {
            place("Pavement", root, {side * 6.5f, 0.08f, 0.5f * (span.x + span.y)},
                  hw::makeBox({4.f, 0.16f, span.y - span.x}, {0.68f, 0.67f, 0.64f, 1.f}));
        }
    }

    const std::array<glm::vec4, 6> palette = {glm::vec4{0.96f, 0.8f, 0.6f, 1}, {0.64f, 0.8f, 0.93f, 1},
                                              {0.93f, 0.92f, 0.88f, 1},       {0.9f, 0.62f, 0.55f, 1},
                                              {0.74f, 0.87f, 0.68f, 1},       {0.98f, 0.9f, 0.62f, 1}};
    const int floors[] = {4, 7, 3, 9, 5, 6, 3, 8, 4, 5};
    int n = 0;
    for (float side : {-1.f, 1.f}) {
        // Steps of 19 m leave 4 m between buildings 15 m deep. Only z 42 falls in the skipped
        // range, where a building would reach from 34.5 to 49.5, onto the crossing road. That
        // makes 13 on each side.
        for (float z = -110.f; z < 140.f; z += 19.f) {
            if (z > 36.f && z < 58.f) continue;  // the crossing
            const glm::vec2 fp(12.f + static_cast<float>(n % 3) * 2.f, 15.f);
            // Half the width is added to the distance, so the front wall stands 9 or 10 m from the
            // centre line whatever the building's width. The height, colour and windows follow
            // from n.
            building(root, {side * (9.f + fp.x * 0.5f + static_cast<float>(n % 2)), 0, z}, fp, floors[n % 10],
                     palette[static_cast<size_t>(n) % palette.size()], n);
            // Counts buildings, not steps, and runs on across both sides, so the right side starts
            // at 13 and does not mirror the left.
            ++n;
        }
    }
    // The trees stand on the pavement, whose top is at 0.16. The right row is shifted by half a
    // step so that the two alternate, and it leaves out z 12 and 24, close to the camera at z 19.
    for (float side : {-1.f, 1.f})
        for (float z = -60.f; z < 120.f; z += 12.f)
            if ((z < 38.f || z > 56.f) && (side < 0 || z < 8.f || z > 30.f))
                tree(root, {side * 7.2f, 0.16f, z + (side > 0 ? 6.f : 0.f)}, 0.8f);

    // Hills far away give the horizon a shape; the fog softens them.
    const std::array<glm::vec3, 7> hills = {glm::vec3{-160, 0, 260}, {-40, 0, 300}, {90, 0, 280}, {220, 0, 230},
                                            {-260, 0, 120}, {280, 0, 60}, {-230, 0, -120}};
    for (size_t i = 0; i < hills.size(); ++i) {
        const float r = 50.f + static_cast<float>(i % 3) * 18.f;
        place("Hill", root, hills[i] + glm::vec3(0, r * 0.3f, 0),
              hw::makeCone(r, r * 0.6f + 20.f, 9, {0.42f, 0.62f + 0.03f * static_cast<float>(i % 2), 0.4f, 1.f}));
    }
}

GameObject* truck(GameObject* root) {
    GameObject* rig = makeTruck(0);
    rig->transform().setPosition({-2.2f, 0, 4});
    // Shown, not driven: the rig rests where it stands.
    rig->visit([](GameObject& o) {
        // Kinematic bodies ignore gravity and forces. A rig may have bodies on several objects, so
        // the whole tree is visited.
        for (hw::Rigidbody* b : o.getComponents<hw::Rigidbody>()) b->isKinematic = true;
    });
    GameObject* ground = hw::createObject("GroundCollider", root);
    auto* box = ground->addComponent<hw::BoxCollider>();
    // One metre thick and centred at -0.5, so its top is at y 0, where the truck is placed.
    box->size = {700, 1, 700};
    box->center = {0, -0.5f, 0};
    return rig;
}

void rain(GameObject* parent) {
    RainShower shower;
    shower.position = {0, 16, 4};
    shower.area = {44, 44};
    shower.lifetime = 1.3f;
    shower.color = {0.78f, 0.84f, 0.95f, 0.6f};
    makeRain("Rain", parent, shower);
}

void ui() {
    using hw::Placement;
    namespace c = hw::ui::colors;
    // Offsets are measured from the anchored corner or edge, so those at the top and the right are
    // negative to stay on screen. The two Chinese texts need a font with those characters.
    GameObject* canvas = &hw::ui::makeScreenCanvas("Canvas")->gameObject();
    hw::Image* cashPanel = hw::ui::makePanel(canvas, "CashPanel", Placement::at({0, 1}, {24, -24}, {300, 70}),
                                             {0.1f, 0.13f, 0.2f, 0.78f});
    hw::ui::makeText(&cashPanel->gameObject(), "CashLabel", Placement::fill(10), "现金：100", 34, c::sun);
    // The empty braces leave the button without an action.
    hw::ui::makeButton(canvas, "Btn_Start", Placement::at({1, 1}, {-24, -24}, {320, 76}), "这辆卡车可用", {},
                       c::grass);
    hw::ui::makeSlider(canvas, "GearSlider", Placement::at({0.5f, 0}, {0, 40}, {380, 40}), 0, 1, true);
    hw::ui::makeSteeringWheel(canvas, "SteeringWheel", Placement::at({0, 0}, {30, 30}, {230, 230}));
    hw::ui::makeJoystick(canvas, "Joystick", Placement::at({1, 0}, {-40, 40}, {190, 190}));
}

} // namespace

ShowcaseWorld buildShowcaseWorld(hw::SceneBuild& build, bool withRain) {
    hw::RenderSettings& look = build.scene().service<hw::RenderSettings>();
    auto sky = std::make_shared<hw::SkyMaterial>();
    sky->name = "Day";
    sky->topColor = {0.2f, 0.46f, 0.86f};
    sky->horizonColor = {0.74f, 0.85f, 0.95f};
    sky->bottomColor = {0.62f, 0.7f, 0.62f};
    sky->cloudCoverage = 0.45f;
    look.skybox = sky;
    look.ambientColor = {0.5f, 0.55f, 0.64f};
    look.fog = true;
    look.fogMode = hw::FogMode::Linear;
    // The fog grows evenly from 60 to 330 m: at 195 m a surface is half fog. It takes the sky's
    // horizon colour, so far objects fade into the sky, and it is complete well before the
    // camera's far clip at 600 m.
    look.fogStartDistance = 60.f;
    look.fogEndDistance = 330.f;
    look.fogColor = sky->horizonColor;

    GameObject* sun = hw::createObject("Directional light");
    sun->transform().setEulerAngles({48, -38, 0});
    auto* light = sun->addComponent<hw::Light>();
    light->color = {1.f, 0.95f, 0.86f};
    light->intensity = 1.05f;

    GameObject* cam = hw::createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({5.5f, 3.f, 19.f});
    cam->transform().lookAt({-2.f, 2.6f, -2.f});
    auto* camera = cam->addComponent<hw::Camera>();
    camera->fieldOfView = 55.f;
    camera->farClip = 600.f;

    GameObject* map = hw::createObject("City");
    city(map);
    // Has to follow city(), since it works on the meshes already under "City". The truck is made
    // afterwards and is not put under that object.
    hw::batchStaticMeshes(*map);
    GameObject* rig = truck(map);
    // The shower is made a child of the camera, not of the city.
    if (withRain) rain(cam);
    return {rig, cam};
}

void buildShowcaseScene(hw::SceneBuild& build) {
    buildShowcaseWorld(build, true);
    ui();
}
