// Every screen a player meets, at the window sizes the game is played at, through the real
// executable: no two visible interface elements of one screen overlap, unless one lies inside
// the other (a label on its button), is declared to sit on it (hw::SitsOn) or one of them is
// the declared backing of the other's branch (hw::Backing, on a sibling). What a full-screen
// backdrop covers (a dimmed level behind the fail panel) is out of sight and is not checked.
//
// A new screen is one more step in a tour below: the script lines that lead to it from the
// previous step, and the name its dump is checked under.
#include "tests/scenarios/script_fixture.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Step {
    std::string screen;  // the name the faults are reported under
    std::string script;  // lines that lead here from the step before
};

struct Tour {
    const char* name;
    const char* args;        // haulway options besides --headless, --script and --data-dir
    bool tutorialSeen;       // the store has seen City Level 1's tutorial through
    std::vector<Step> steps;
};

const std::vector<Tour>& tours() {
    static const std::vector<Tour> all = {
        {"front_end", "", false,
         {{"title card", "wait-scene Splash 5\nwait 2\n"},
          {"menu main page", "key Space\nwait-scene MenuScene 20\nwait 5\n"},
          {"settings", "click btn_settings\nwait 2\n"},
          {"menu main page again", "click btn_home\nwait 5\n"},
          {"awards", "click btn_achiev\nwait 2\n"},
          {"menu main page from the awards", "key Escape\nwait 5\n"},
          {"ranking", "click btn_lb\nwait 2\n"},
          {"menu main page from the ranking", "key Escape\nwait 5\n"},
          {"level page", "click btn_playGame\nwait 3\n"},
          {"loading", "click btn_lvl1\nwait-scene Loading 5\nwait 0.6\n"},
          {"garage", "wait-scene Garage_Select 30\nwait 3\n"}}},
        {"tutorial", "--play City:Level1", false, {{"tutorial", "wait-scene City 30\nwait 4\n"}}},
        {"city", "--play City:Level1", true,
         {{"level HUD", "wait-scene City 30\nwait 6\n"},
          {"pause", "key P\nwait 1\n"},
          {"win", "click Btn_Resume\nautopilot on\nwait-outcome 300\nexpect-outcome won\nwait 4\n"}}},
        {"city_level4", "--play City:Level4", true,
         {{"level HUD with the hand-over banner", "wait-scene City 30\nautopilot on\nwait 8\n"}}},
        {"desert", "--play Desert:Level3", true, {{"level HUD with the countdown", "wait-scene Desert 30\nwait 6\n"}}},
        {"snow", "--play Snow:Level1", true, {{"level HUD", "wait-scene Snow 30\nwait 6\n"}}},
        {"crash", "--play City:Level1", true,
         {{"fail panel after ramming a road block", "wait-scene City 30\n" + hw::test::kIntoTheRoadBlock + "wait 3\n"}}},
        {"danger", "--play City:Level2", true,
         {{"pre-fail pop-up", "wait-scene City 30\nautopilot on\nwait 8\nautopilot off\nhold-key Left 0.7\nwait 0.6\n"
                              "hold-key Right 0.6\nwait 5\nexpect-active LevelFailPrePopUpUI\nwait 1\n"}}},
    };
    return all;
}

const char* const kSizes[] = {"1920x1080", "1280x720", "1024x768", "800x600"};

struct Box {
    std::string path;
    float x0, y0, x1, y1;
    std::vector<std::string> sitsOn;  // paths of what it or an element above it is declared to sit on
    std::vector<std::string> backs;   // paths of the backings it is, or lies inside
};

bool inside(const std::string& path, const std::string& root) {
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}
bool withinOrIs(const std::string& path, const std::string& root) { return path == root || inside(path, root); }

// The visible elements of a dump in drawing order (canvases by sorting order, then the order of
// the tree), each cut to the screen and to the masks above it, from the last full-screen
// backdrop on.
std::vector<Box> visibleElements(const json& dump, float width, float height) {
    struct Element {
        Box box;
        const json* object;
        std::string canvas;
        int order;
        size_t index;
    };
    std::map<std::string, const json*> byPath;
    std::vector<const json*> objects;
    for (const json& scene : dump["scenes"])
        for (const json& o : scene["objects"]) {
            objects.push_back(&o);
            byPath.emplace(o["path"].get<std::string>(), &o);
        }
    auto component = [](const json* o, const char* kind) -> const json* {
        for (const json& c : (*o)["components"])
            if (c["kind"] == kind) return &c;
        return nullptr;
    };
    auto ancestors = [&](const std::string& path) {
        std::vector<const json*> up;
        for (auto cut = path.rfind('/'); cut != std::string::npos; cut = path.rfind('/', cut - 1)) {
            if (auto it = byPath.find(path.substr(0, cut)); it != byPath.end()) up.push_back(it->second);
            if (cut == 0) break;
        }
        return up;
    };
    // What each object is declared to sit on; an element sits on whatever its base sits on too.
    std::map<std::string, std::string> declared;
    for (const json* o : objects)
        if (const json* mark = component(o, "SitsOn")) declared[(*o)["path"]] = (*mark)["sits_on"];
    std::vector<Element> elements;
    for (size_t i = 0; i < objects.size(); ++i) {
        const json* o = objects[i];
        if (!(*o)["active"].get<bool>()) continue;
        const json* rect = component(o, "RectTransform");
        if (!rect || !rect->contains("screen_rect")) continue;
        float alpha = 0.f;
        bool drawn = false;
        for (const json& c : (*o)["components"]) {
            if (!c["enabled"].get<bool>()) continue;
            if (c["kind"] == "CanvasGroup" || !c.contains("alpha") || c["alpha"].is_null()) continue;
            if (c.contains("text") && c["text"].get<std::string>().empty()) continue;
            if (c.contains("fill_amount") && c["fill_amount"].get<float>() <= 0.f) continue;
            drawn = true;
            alpha = std::max(alpha, c["alpha"].get<float>());
        }
        if (!drawn) continue;
        const std::string path = (*o)["path"];
        const auto& r = (*rect)["screen_rect"];
        Box b{path, r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>(), {}, {}};
        b.x0 = std::max(b.x0, 0.f), b.y0 = std::max(b.y0, 0.f), b.x1 = std::min(b.x1, width), b.y1 = std::min(b.y1, height);
        std::string canvas;
        int order = 0;
        std::vector<const json*> chain = ancestors(path);
        chain.insert(chain.begin(), o);
        for (const json* a : chain)
            if (component(a, "Backing")) b.backs.push_back((*a)["path"]);
        for (const json* a : chain)
            for (auto it = declared.find((*a)["path"]); it != declared.end() && b.sitsOn.size() < declared.size();
                 it = declared.find(it->second))
                b.sitsOn.push_back(it->second);
        for (const json* a : ancestors(path)) {
            if (const json* g = component(a, "CanvasGroup")) alpha *= (*g)["alpha"].get<float>();
            if (const json* m = component(a, "RectMask"); m && (*m)["enabled"].get<bool>()) {
                const auto& mr = (*component(a, "RectTransform"))["screen_rect"];
                b.x0 = std::max(b.x0, mr[0].get<float>()), b.y0 = std::max(b.y0, mr[1].get<float>());
                b.x1 = std::min(b.x1, mr[2].get<float>()), b.y1 = std::min(b.y1, mr[3].get<float>());
            }
            if (const json* cv = component(a, "Canvas")) {
                canvas = (*a)["path"];
                order = (*cv)["sorting_order"];
            }
        }
        if (const json* g = component(o, "CanvasGroup")) alpha *= (*g)["alpha"].get<float>();
        if (alpha < 0.02f || b.x1 - b.x0 < 1.f || b.y1 - b.y0 < 1.f) continue;
        elements.push_back({b, o, canvas, order, i});
    }
    std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) { return a.order < b.order; });
    size_t from = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Box& b = elements[i].box;
        if (b.x0 <= 1.f && b.y0 <= 1.f && b.x1 >= width - 1.f && b.y1 >= height - 1.f) from = i + 1;
    }
    std::vector<Box> out;
    for (size_t i = from; i < elements.size(); ++i) out.push_back(elements[i].box);
    return out;
}

// The pairs of elements that overlap by more than a pixel each way, one line each.
std::vector<std::string> overlaps(const std::vector<Box>& boxes) {
    std::vector<std::string> faults;
    auto sitsOnPath = [](const Box& a, const Box& b) {
        return std::any_of(a.sitsOn.begin(), a.sitsOn.end(),
                           [&](const std::string& base) { return !base.empty() && withinOrIs(b.path, base); }) ||
               std::any_of(a.backs.begin(), a.backs.end(), [&](const std::string& backing) {
                   return inside(b.path, backing.substr(0, backing.rfind('/'))) && !withinOrIs(b.path, backing);
               });
    };
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            if (withinOrIs(a.path, b.path) || withinOrIs(b.path, a.path)) continue;
            if (sitsOnPath(a, b) || sitsOnPath(b, a)) continue;
            const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            if (w <= 1.f || h <= 1.f) continue;
            std::ostringstream line;
            line << a.path << " and " << b.path << " overlap by " << static_cast<int>(w) << "x" << static_cast<int>(h)
                 << " px";
            faults.push_back(line.str());
        }
    return faults;
}

class HudLayoutTest : public hw::test::ScriptTest,
                      public ::testing::WithParamInterface<std::tuple<size_t, const char*>> {};

TEST_P(HudLayoutTest, NoTwoVisibleElementsOfAScreenOverlap) {
    const Tour& tour = tours()[std::get<0>(GetParam())];
    const std::string size = std::get<1>(GetParam());
    const float width = std::stof(size.substr(0, size.find('x')));
    const float height = std::stof(size.substr(size.find('x') + 1));
    if (tour.tutorialSeen) skipTutorial();
    std::string script;
    for (size_t i = 0; i < tour.steps.size(); ++i)
        script += tour.steps[i].script + "dump " + dir + "/step" + std::to_string(i) + ".json\n";
    const hw::test::ScriptRun r = run(script, std::string(tour.args) + " --window " + size);
    ASSERT_EQ(r.script(), "ok") << r.lastLine;
    for (size_t i = 0; i < tour.steps.size(); ++i) {
        const json dump = readDump(dir + "/step" + std::to_string(i) + ".json");
        ASSERT_TRUE(dump.is_object()) << tour.steps[i].screen;
        // The headless screen is the --window size: a root canvas covers exactly that.
        bool canvasSeen = false;
        for (const json& scene : dump["scenes"])
            for (const json& o : scene["objects"])
                if (!canvasSeen && o["active"].get<bool>() && o["path"].get<std::string>().find('/') == std::string::npos)
                    if (const json* rect = dumpedComponent(&o, "RectTransform"); rect && dumpedComponent(&o, "Canvas")) {
                        canvasSeen = true;
                        EXPECT_EQ((*rect)["screen_rect"], json::array({0, 0, width, height})) << o["path"];
                    }
        EXPECT_TRUE(canvasSeen) << tour.steps[i].screen;
        const std::vector<Box> boxes = visibleElements(dump, width, height);
        EXPECT_GT(boxes.size(), 2u) << tour.steps[i].screen << " at " << size << ": too little on screen to check";
        for (const std::string& fault : overlaps(boxes)) ADD_FAILURE() << tour.steps[i].screen << " at " << size << ": " << fault;
    }
}

std::string caseName(const ::testing::TestParamInfo<HudLayoutTest::ParamType>& info) {
    std::string size = std::get<1>(info.param);
    std::replace(size.begin(), size.end(), 'x', '_');
    return std::string(tours()[std::get<0>(info.param)].name) + "_" + size;
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLayoutTest,
                         ::testing::Combine(::testing::Range<size_t>(0, tours().size()), ::testing::ValuesIn(kSizes)), caseName);

} // namespace
