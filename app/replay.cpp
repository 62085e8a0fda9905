/*
 * Writes a run to disk as JSON, reads it back with checks, and hashes the game's state so that two
 * runs can be compared. One byte hash, Fnv, serves the build version, the file checksum, the
 * per-second state hashes and their combined text. SecondHasher must be called after each frame;
 * the list it fills goes into a record's secondHashes on saving, or against them in
 * replayDifference. Loading goes from the outside in: size, outer JSON, checksum, format, build,
 * then the fields, and the first failure ends it with a reason.
 */
#include "app/replay.h"

#include "engine/core/engine.h"
#include "engine/core/file_write.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

using nlohmann::json;

namespace {

// Written by saveRunRecord and compared for equality by loadRunRecord; a record without the field
// reads as 0 and is refused.
constexpr int kFormat = 1;
// The largest record read: an hour of frames with a few events each.
constexpr std::streamoff kLargestRecord = 256 << 20;

// A running hash: h carries over between calls, so the order of calls matters. No lengths are
// mixed in, so hashing "ab" and then "c" gives the same as "abc". The multiplication wraps at 64
// bits, which is well defined for an unsigned type.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the raw bits of the floats, so the smallest drift shows, and 0.0 and -0.0 count as
    // different.
    void vec(glm::vec3 v) { bytes(&v, sizeof v); }
};

// Pads to 16 digits, so 255 becomes "00000000000000ff"; the 17th char holds the terminator. The
// fixed width lets loadRunRecord compare checksums as plain strings.
std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

uint64_t checksumOf(const std::string& text) {
    Fnv f;
    f.bytes(text.data(), text.size());
    return f.h;
}

// The fields have no names in the file: eventFrom reads them by position, so both must change
// together.
json eventJson(const hw::InputEvent& e) {
    return json::array({static_cast<int>(e.kind), e.code, e.down, static_cast<int>(e.phase), e.position.x, e.position.y,
                        e.value});
}

bool eventFrom(const json& j, hw::InputEvent& e) {
    if (!j.is_array() || j.size() != 7) return false;
    // Types are checked before any get, because the JSON library throws when a value has the wrong
    // type.
    for (size_t i : {0u, 1u, 3u})
        if (!j[i].is_number_integer()) return false;
    for (size_t i : {4u, 5u, 6u})
        if (!j[i].is_number()) return false;
    if (!j[2].is_boolean()) return false;
    const int kind = j[0].get<int>(), phase = j[3].get<int>();
    // Rejects numbers outside the enums before the casts below. PadButton and Ended act as the
    // upper ends, so an enumerator added after either is refused until this test is updated.
    if (kind < 0 || kind > static_cast<int>(hw::InputEvent::Kind::PadButton) || phase < 0 ||
        phase > static_cast<int>(hw::PointerPhase::Ended))
        return false;
    e.kind = static_cast<hw::InputEvent::Kind>(kind);
    e.code = j[1].get<int>();
    e.down = j[2].get<bool>();
    e.phase = static_cast<hw::PointerPhase>(phase);
    e.position = {j[4].get<float>(), j[5].get<float>()};
    e.value = j[6].get<float>();
    return true;
}

json entryJson(const hw::PrefStore::Entry& e) {
    switch (e.type) {
    case hw::PrefStore::Entry::Type::Int: return json::array({e.key, "int", e.intValue});
    case hw::PrefStore::Entry::Type::Float: return json::array({e.key, "float", e.floatValue});
    case hw::PrefStore::Entry::Type::String: return json::array({e.key, "string", e.text});
    }
    // Reached only for a type outside the three cases; the null it returns is not an array, so
    // entryFrom would refuse it.
    return json();
}

// The type name and the JSON value must agree: "int" with 2.5 fails, while "float" with 3 passes.
// On false, e may already hold the key, so the caller must drop it.
bool entryFrom(const json& j, hw::PrefStore::Entry& e) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_string() || !j[1].is_string()) return false;
    e.key = j[0].get<std::string>();
    const std::string type = j[1].get<std::string>();
    if (type == "int" && j[2].is_number_integer()) {
        e.type = hw::PrefStore::Entry::Type::Int;
        e.intValue = j[2].get<int>();
    } else if (type == "float" && j[2].is_number()) {
        e.type = hw::PrefStore::Entry::Type::Float;
        e.floatValue = j[2].get<float>();
    } else if (type == "string" && j[2].is_string()) {
        e.type = hw::PrefStore::Entry::Type::String;
        e.text = j[2].get<std::string>();
    } else {
        return false;
    }
    return true;
}

} // namespace

const char* buildVersion() {
    // The commit the tree was configured at, and a hash of this very executable: any rebuild
    // that changes the code changes the version.
    static const std::string version = [] {
        std::ifstream self("/proc/self/exe", std::ios::binary);
        Fnv f;
        std::vector<char> chunk(1 << 16);
        // The last read usually comes up short and fails, yet gcount still tells how much arrived.
        // A file of 100000 bytes gives chunks of 65536 and 34464, then a read of nothing ends the
        // loop.
        while (self.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || self.gcount() > 0)
            f.bytes(chunk.data(), static_cast<size_t>(self.gcount()));
        return std::string(HW_BUILD_VERSION) + "-" + hex(f.h).substr(0, 8);
    }();
    // The pointer stays valid because the string is static; it is built once, on the first call.
    return version.c_str();
}

uint64_t stateHash() {
    Fnv f;
    const double t = hw::Time::time();
    const int64_t frame = hw::Time::frameCount();
    f.bytes(&t, sizeof t);
    f.bytes(&frame, sizeof frame);
    // The hash depends on the order in which objects are visited, not just on their values.
    // Objects without a Rigidbody add nothing.
    hw::Engine::get().forEachLiveObject([&f](hw::GameObject& o) {
        const auto* body = o.getComponent<hw::Rigidbody>();
        if (!body) return;
        f.vec(o.transform().position());
        const glm::quat r = o.transform().rotation();
        f.bytes(&r, sizeof r);
        f.vec(body->velocity());
        f.vec(body->angularVelocity());
    });
    return f.h;
}

void SecondHasher::afterFrame() {
    // The small slack accepts a time that rounding left just under the second. A frame that
    // crosses several seconds adds one hash for each: going from 0.9 to 3.05 pushes three equal
    // ones, which keeps entry i standing for second i + 1.
    while (hw::Time::time() + 1e-9 >= nextSecond_) {
        hashes_.push_back(stateHash());
        nextSecond_ += 1.0;
    }
}

bool saveRunRecord(const RunRecord& r, const std::string& path, std::string& error) {
    json body;
    body["format"] = kFormat;
    body["version"] = r.version;
    body["play"] = r.play;
    body["scene"] = r.scene;
    body["truck"] = r.truck;
    body["seed"] = r.seed;
    body["screen"] = json::array({r.width, r.height});
    json store = json::array();
    for (const auto& e : r.store) store.push_back(entryJson(e));
    body["store"] = std::move(store);
    json frames = json::array();
    for (const RunRecord::Frame& f : r.frames) {
        json events = json::array();
        for (const hw::InputEvent& e : f.events) events.push_back(eventJson(e));
        // The float dt is widened to double and written with enough digits to read back as the
        // same float, which an exact replay needs.
        frames.push_back(json::array({f.dt, std::move(events)}));
    }
    body["frames"] = std::move(frames);
    json hashes = json::array();
    for (uint64_t h : r.secondHashes) hashes.push_back(hex(h));
    body["second_hashes"] = std::move(hashes);
    body["result"] = r.result;
    // Bytes that are not UTF-8 are replaced here instead of making dump throw. The checksum is
    // taken from the finished text, and that text is stored as a string inside the outer object,
    // so loading can hash the same bytes without having to reproduce the formatting.
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    const json file = {{"checksum", hex(checksumOf(text))}, {"record", text}};
    return hw::writeWholeFile(path, file.dump() + "\n", error);
}

std::optional<RunRecord> loadRunRecord(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read the replay " + path;
        return std::nullopt;
    }
    // The file was opened at its end, so tellg gives its size before anything is read into memory;
    // exactly 268435456 bytes still passes.
    if (in.tellg() > kLargestRecord) {
        error = "the replay " + path + " is too large";
        return std::nullopt;
    }
    in.seekg(0);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value, which fails the is_object test below.
    const json file = json::parse(buffer.str(), nullptr, false);
    auto damaged = [&](const std::string& what) {
        error = "the replay " + path + " is damaged (" + what + ")";
        return std::nullopt;
    };
    if (!file.is_object() || !file.contains("record") || !file["record"].is_string() || !file.contains("checksum") ||
        !file["checksum"].is_string())
        return damaged("not a replay file");
    const std::string text = file["record"].get<std::string>();
    if (file["checksum"].get<std::string>() != hex(checksumOf(text))) return damaged("its checksum does not match");
    const json body = json::parse(text, nullptr, false);
    if (!body.is_object() || body.value("format", 0) != kFormat) return damaged("an unknown format");
    RunRecord r;
    r.version = body.value("version", "");
    // Compared before the other fields, so a record from another build gets this message and not
    // one about damage.
    if (r.version != buildVersion()) {
        error = "the replay " + path + " was recorded by build " + r.version + "; this is build " + buildVersion() +
                ", which cannot replay it";
        return std::nullopt;
    }
    if (!body["play"].is_string() || !body["scene"].is_string() || !body["truck"].is_string() ||
        !body["seed"].is_number_unsigned() || !body["store"].is_array() || !body["frames"].is_array() ||
        !body["second_hashes"].is_array() || !body["result"].is_string())
        return damaged("a field is missing");
    r.play = body["play"].get<std::string>();
    r.scene = body["scene"].get<std::string>();
    r.truck = body["truck"].get<std::string>();
    r.seed = body["seed"].get<uint64_t>();
    // A missing screen falls back to the defaults, 1280 by 720. Each side must be 1 to 16384,
    // tested on the JSON values before they are narrowed to int.
    if (const json& s = body.value("screen", json::array({r.width, r.height}));
        s.is_array() && s.size() == 2 && s[0].is_number_unsigned() && s[1].is_number_unsigned() && s[0] > 0 && s[1] > 0 &&
        s[0] <= 16384 && s[1] <= 16384) {
        r.width = s[0].get<int>();
        r.height = s[1].get<int>();
    } else {
        return damaged("its screen size");
    }
    for (const json& j : body["store"]) {
        hw::PrefStore::Entry e;
        if (!entryFrom(j, e)) return damaged("a stored value");
        r.store.push_back(std::move(e));
    }
    for (const json& j : body["frames"]) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_array()) return damaged("a frame");
        RunRecord::Frame f;
        f.dt = j[0].get<float>();
        for (const json& e : j[1]) {
            hw::InputEvent event;
            if (!eventFrom(e, event)) return damaged("an input event");
            f.events.push_back(event);
        }
        r.frames.push_back(std::move(f));
    }
    for (const json& h : body["second_hashes"]) {
        uint64_t v = 0;
        const std::string digits = h.is_string() ? h.get<std::string>() : "";
        // Parsing stops at the first character that is not a hex digit, so the end must be checked
        // too: "12g" reads 0x12 and is refused for the "g". More than 64 bits sets ec, and a value
        // that is not a string arrives here as empty text.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return damaged("a state hash");
        r.secondHashes.push_back(v);
    }
    r.result = body["result"].get<std::string>();
    return r;
}

// Folds the hashes in order, so a changed, missing or swapped second almost surely changes the
// text.
std::string stateChainText(const std::vector<uint64_t>& hashes) {
    Fnv f;
    for (uint64_t h : hashes) f.bytes(&h, sizeof h);
    return hex(f.h);
}

// Compares the shared seconds first, so a mismatch there is reported even when the lengths differ
// too. If entry 1 is the first to differ, the text names second 2.
std::string replayDifference(const RunRecord& record, const std::vector<uint64_t>& hashes) {
    const size_t n = std::min(record.secondHashes.size(), hashes.size());
    for (size_t i = 0; i < n; ++i)
        if (record.secondHashes[i] != hashes[i]) return "the state differs from second " + std::to_string(i + 1);
    if (record.secondHashes.size() != hashes.size())
        return "it ran " + std::to_string(hashes.size()) + " seconds, the record " +
               std::to_string(record.secondHashes.size());
    return "";
}
