/*
 * Reads a level's JSON text into a LevelLayout, resolving the names in it against a built map and
 * sets of known prefabs and weathers. loadLevelLayout fetches the file and hands its text to
 * parseLevelLayout, which works from theme and level to start, route and objects; the order
 * matters, since route_distance is measured along the route already read. The first fault ends the
 * read with an empty optional and one message naming file and entry. layoutTheme reads the theme
 * alone, so that a caller can pick the map before the full read.
 */
#include "content/levels/level_layout.h"

#include "content/content.h"
#include "content/themes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

using nlohmann::json;

namespace {

// Collects where the check stands, so that an error names its entry.
struct Checker {
    const std::string& file;
    std::string& error;

    // Returns false so that a check can fail and return in one statement; the message replaces
    // whatever error held.
    bool fail(const std::string& entry, const std::string& what) {
        error = file + ": " + entry + ": " + what;
        return false;
    }
    // An optional entry that is null leaves out as it was, so the caller's default stands.
    bool number(const json& j, const std::string& entry, float& out, bool required = true) {
        if (j.is_null() && !required) return true;
        if (!j.is_number()) return fail(entry, j.is_null() ? "missing number" : "expected a number");
        const double v = j.get<double>();
        if (!std::isfinite(v)) return fail(entry, "not a finite number");
        // Tested as a double before narrowing: 1e39 is finite there but beyond a float's largest
        // value, about 3.4e38.
        if (std::abs(v) > static_cast<double>(std::numeric_limits<float>::max())) return fail(entry, "out of range");
        out = static_cast<float>(v);
        return true;
    }
    // A bad element is reported by its index, as in start.position[2]; the elements before it have
    // been stored by then.
    bool vec3(const json& j, const std::string& entry, glm::vec3& out, bool required = true) {
        if (j.is_null() && !required) return true;
        if (!j.is_array() || j.size() != 3) return fail(entry, "expected 3 numbers [x, y, z]");
        for (int i = 0; i < 3; ++i)
            if (!number(j[static_cast<size_t>(i)], entry + "[" + std::to_string(i) + "]", out[i])) return false;
        return true;
    }
};

// Gives a shared null for an absent key, so absent and explicit null read alike. Otherwise the
// reference points into object, which has to stay alive while it is used.
const json& field(const json& object, const char* key) {
    static const json none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The point `s` metres along a route, and the heading there.
bool alongRoute(const std::vector<RoutePoint>& route, float s, glm::vec3& at, float& yaw) {
    // Uses up s segment by segment. With segments of 10 and 20 m, s = 15 leaves 5 on the second, a
    // quarter of the way along it. s = 10 still counts as the first, so a corner takes the heading
    // of the segment before it.
    for (size_t i = 1; i < route.size(); ++i) {
        const glm::vec3 a = route[i - 1].position, b = route[i].position;
        const float len = glm::length(b - a);
        if (len <= 0.f) continue;
        // The last segment also takes an s past its end: the point is held at the route's end, but
        // the result is false.
        if (s <= len || i + 1 == route.size()) {
            at = a + (b - a) * std::min(1.f, s / len);
            yaw = yawOf(b - a);
            return s <= len;
        }
        s -= len;
    }
    return false;
}

std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

} // namespace

std::optional<LevelLayout> parseLevelLayout(std::string_view text, const std::string& file, const LayoutNames& names,
                                            const MapInfo& map, std::string& error) {
    Checker c{file, error};
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        c.fail("(file)", "not valid JSON");
        return std::nullopt;
    }
    if (!root.is_object()) {
        c.fail("(file)", "expected a JSON object");
        return std::nullopt;
    }
    LevelLayout l;
    l.file = file;

    const json& theme = field(root, "theme");
    const Theme* known = theme.is_string() ? findTheme(theme.get<std::string>()) : nullptr;
    if (!known) {
        c.fail("theme", "expected " + themeNamesText());
        return std::nullopt;
    }
    l.theme = known->name;
    const json& level = field(root, "level");
    // The range is tested in 64 bits before the value becomes an int, so 4294967297 is refused
    // instead of wrapping to 1.
    if (!level.is_number_integer() || level.get<int64_t>() < 1 || level.get<int64_t>() > known->levels) {
        c.fail("level", "expected a whole number from 1 to " + std::to_string(known->levels) + " (the " + l.theme +
                            " levels)");
        return std::nullopt;
    }
    l.level = level.get<int>();

    const json& start = field(root, "start");
    if (start.is_string()) {
        const MapPoint* p = map.point(start.get<std::string>());
        if (!p || p->kind != MapPointKind::Start) {
            c.fail("start", "no start point \"" + start.get<std::string>() + "\" on the " + map.theme + " map");
            return std::nullopt;
        }
        l.startPosition = p->position;
        l.startYaw = p->yaw;
    } else if (start.is_object()) {
        if (!c.vec3(field(start, "position"), "start.position", l.startPosition) ||
            !c.number(field(start, "yaw"), "start.yaw", l.startYaw))
            return std::nullopt;
    } else {
        c.fail("start", "expected a start point's name or an object with position and yaw");
        return std::nullopt;
    }
    // Absent leaves the layout's default. buildLevelObjects adds a countdown only above 0, so 0
    // means no limit.
    if (!c.number(field(root, "time_limit"), "time_limit", l.timeLimit, false)) return std::nullopt;
    if (l.timeLimit < 0.f) {
        c.fail("time_limit", "must not be negative");
        return std::nullopt;
    }
    if (!c.number(field(root, "par_seconds"), "par_seconds", l.parSeconds, false)) return std::nullopt;
    const json& weather = field(root, "weather");
    if (!weather.is_null()) {
        if (!weather.is_string() || !names.weathers.count(weather.get<std::string>())) {
            c.fail("weather", "expected one of: " + joined(names.weathers));
            return std::nullopt;
        }
        l.weather = weather.get<std::string>();
    }
    // A spell of no length would switch the rain over every frame.
    if (!c.number(field(root, "weather_spell"), "weather_spell", l.weatherSpell, false)) return std::nullopt;
    if (!(l.weatherSpell > 0.f)) {
        c.fail("weather_spell", "must be more than 0 seconds");
        return std::nullopt;
    }

    const json& route = field(root, "route");
    if (route.is_object()) {
        const json& from = field(route, "from");
        const json& to = field(route, "to");
        if (!from.is_string() || !to.is_string()) {
            c.fail("route", "expected \"from\" (a start point) and \"to\" (a delivery spot)");
            return std::nullopt;
        }
        l.route = map.route(from.get<std::string>(), to.get<std::string>());
        // Fewer than 2 points counts as no way between the two, since a route needs at least one
        // segment.
        if (l.route.size() < 2) {
            c.fail("route", "the " + map.theme + " map has no way from \"" + from.get<std::string>() + "\" to \"" +
                                to.get<std::string>() + "\"");
            return std::nullopt;
        }
    } else if (route.is_array() && route.size() >= 2) {
        for (size_t i = 0; i < route.size(); ++i) {
            const std::string entry = "route[" + std::to_string(i) + "]";
            const json& r = route[i];
            RoutePoint p;
            if (r.is_array() && r.size() == 4) {
                if (!c.number(r[3], entry + "[3]", p.speed)) return std::nullopt;
                // vec3 accepts exactly 3 elements, so the position is copied out of the 4; a point
                // given with 3 keeps RoutePoint's default speed.
                json xyz = json::array({r[0], r[1], r[2]});
                if (!c.vec3(xyz, entry, p.position)) return std::nullopt;
            } else if (!c.vec3(r, entry, p.position)) {
                return std::nullopt;
            }
            l.route.push_back(p);
        }
    } else {
        c.fail("route", "expected {\"from\", \"to\"} or at least 2 points");
        return std::nullopt;
    }

    const json& objects = field(root, "objects");
    if (!objects.is_array()) {
        c.fail("objects", "expected an array");
        return std::nullopt;
    }
    int deliveries = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string entry = "objects[" + std::to_string(i) + "]";
        const json& o = objects[i];
        if (!o.is_object()) {
            c.fail(entry, "expected an object");
            return std::nullopt;
        }
        PlacedObject p;
        const json& prefab = field(o, "prefab");
        if (!prefab.is_string()) {
            c.fail(entry + ".prefab", "missing prefab name");
            return std::nullopt;
        }
        p.prefab = prefab.get<std::string>();
        if (!names.prefabs.count(p.prefab)) {
            c.fail(entry + ".prefab", "unknown prefab \"" + p.prefab + "\" (known: " + joined(names.prefabs) + ")");
            return std::nullopt;
        }
        const json& spot = field(o, "spot");
        const json& signal = field(o, "signal");
        const json& area = field(o, "area");
        const json& distance = field(o, "route_distance");
        // The first usable key decides the place: a string in area, then signal, then spot, then a
        // non-null route_distance, and last position, which is then required.
        if (area.is_string()) {
            const auto it = std::find_if(map.areas.begin(), map.areas.end(),
                                         [&area](const MapArea& a) { return a.name == area.get<std::string>(); });
            if (it == map.areas.end()) {
                c.fail(entry + ".area", "no area \"" + area.get<std::string>() + "\" on the " + map.theme + " map");
                return std::nullopt;
            }
            p.position = it->centre;
            p.yaw = it->yaw;
            // An area has a ground size only: its y becomes the side along z here, and the height
            // is set to 4 m.
            p.size = {it->size.x, 4.f, it->size.y};
        } else if (signal.is_string()) {
            const MapPoint* s = map.point(signal.get<std::string>());
            if (!s || s->kind != MapPointKind::Signal) {
                c.fail(entry + ".signal", "no signal \"" + signal.get<std::string>() + "\" on the " + map.theme + " map");
                return std::nullopt;
            }
            p.position = s->position;
            p.yaw = s->yaw;
        } else if (spot.is_string()) {
            const DeliverySpot* d = map.spot(spot.get<std::string>());
            if (!d) {
                c.fail(entry + ".spot", "no delivery spot \"" + spot.get<std::string>() + "\" on the " + map.theme + " map");
                return std::nullopt;
            }
            p.position = d->centre;
            p.yaw = d->yaw;
            p.size = {d->size.x, 3.f, d->size.y};
        } else if (!distance.is_null()) {
            float s = 0.f;
            if (!c.number(distance, entry + ".route_distance", s)) return std::nullopt;
            // alongRoute sets no lower bound: s = -5 would give a point behind the start and
            // succeed, so the sign is tested first.
            if (s < 0.f || !alongRoute(l.route, s, p.position, p.yaw)) {
                c.fail(entry + ".route_distance", "not on the route (0 to its length)");
                return std::nullopt;
            }
            glm::vec3 offset{0.f};
            if (!c.vec3(field(o, "offset"), entry + ".offset", offset, false)) return std::nullopt;
            const glm::vec3 ahead = directionOf(p.yaw);
            // The offset is right, up and ahead relative to the route's heading. When ahead is (1,
            // 0, 0), right is (0, 0, -1), so an offset of [2, 0, 5] moves the entry by (5, 0, -2).
            // An entry's own yaw is read afterwards, so it turns the object without moving it.
            const glm::vec3 right{ahead.z, 0.f, -ahead.x};
            p.position += right * offset.x + glm::vec3(0.f, offset.y, 0.f) + ahead * offset.z;
        } else if (!c.vec3(field(o, "position"), entry + ".position", p.position)) {
            return std::nullopt;
        }
        // Read after the place, so that an entry's own yaw and size replace those taken from the
        // map or route.
        if (!c.number(field(o, "yaw"), entry + ".yaw", p.yaw, false) ||
            !c.vec3(field(o, "size"), entry + ".size", p.size, false))
            return std::nullopt;
        if (p.size.x <= 0.f || p.size.y <= 0.f || p.size.z <= 0.f) {
            c.fail(entry + ".size", "every side must be above 0");
            return std::nullopt;
        }
        p.settings = o;
        // An area's entry takes the area's size unless it gives its own.
        if (area.is_string() && !o.contains("size")) p.settings["size"] = {p.size.x, p.size.y, p.size.z};
        // Counted before the move below empties p; the comparison adds 1 or 0.
        deliveries += p.prefab == "delivery_zone";
        l.objects.push_back(std::move(p));
    }
    if (deliveries != 1) {
        c.fail("objects", "expected exactly one delivery_zone, found " + std::to_string(deliveries));
        return std::nullopt;
    }
    return l;
}

std::optional<LevelLayout> loadLevelLayout(const std::string& path, const LayoutNames& names, const MapInfo& map,
                                           std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // LevelChecker::check cuts the path off this message and compares the rest with its own
        // kUnreadable, so the two wordings have to stay identical for it to mark the file
        // unreadable.
        error = path + ": (file): cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parseLevelLayout(buffer.str(), path, names, map, error);
}

// For theme "Desert" and level 3 the path ends in levels/desert/level3.json. shippedLayoutFiles
// searches the same lower-case folders, and LevelChecker::check compares the number in the file
// name with the layout's level.
std::string levelLayoutPath(const std::string& theme, int level) {
    std::string folder = theme;
    for (char& ch : folder) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return contentDir() + "/levels/" + folder + "/level" + std::to_string(level) + ".json";
}

// Called before loadLevelLayout, whose map depends on the theme. Every failure, broken JSON
// included, gives an empty string without a message; the full read that follows in
// LevelChecker::check reports the cause.
std::string layoutTheme(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    const json root = json::parse(in, nullptr, false);
    if (!root.is_object()) return "";
    const json& theme = field(root, "theme");
    return theme.is_string() ? theme.get<std::string>() : "";
}
