/*
 * Reads gettext .po catalogues and turns message ids into the text of the chosen language.
 * Catalogue::parse builds a lookup map from a file's text, and the functions in `translation` keep
 * the catalogue in use, and the one before it, in a single shared State. setCatalogueFolder() has
 * to come first, because setLanguage() accepts just the codes it listed. From then on tr() looks
 * ids up in the current catalogue and falls back to the id itself, while reworded() works
 * backwards from a shown text through the previous catalogue to its id, then forwards through the
 * current one.
 */
#include "engine/core/translation.h"

#include "engine/core/log.h"
#include "engine/core/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace hw {

namespace {

// Joins context and id into one key, so "menu\x04Open" and a plain "Open" are separate entries.
// reworded() also looks for it to tell which keys carry a context.
constexpr char kContextEnd = '\x04';
// Far beyond any catalogue of this game; a larger file is not read.
constexpr std::uintmax_t kLargestCatalogue = 8u << 20;

// The result is a view into the storage of `s`. The casts matter because isspace() is undefined
// for negative values, which the bytes of UTF-8 text can be where char is signed.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the quoted string that `s` holds (a '"', its text, a '"', then only blanks) to `out`.
bool readQuoted(std::string_view s, std::string& out, std::string& why) {
    if (s.empty() || s.front() != '"') {
        why = "a quoted string was expected";
        return false;
    }
    // `i` starts past the opening quote, and the loop leaves it on the closing one. Text is
    // appended as it is read, so after a failure `out` holds the part before the fault.
    size_t i = 1;
    for (;; ++i) {
        if (i >= s.size()) {
            why = "the string is not closed";
            return false;
        }
        const char c = s[i];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) {
            why = "the string is not closed";
            return false;
        }
        const char e = s[i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '\\': case '"': case '\'': case '?': out += e; break;
        case 'x': {
            // Takes at most two digits, so "\x41B" is the byte 0x41 (4 * 16 + 1 = 65, 'A')
            // followed by a plain 'B'.
            int value = 0, digits = 0;
            while (i + 1 < s.size() && hexValue(s[i + 1]) >= 0 && digits < 2) value = value * 16 + hexValue(s[++i]), ++digits;
            if (digits == 0) {
                why = "\\x without hex digits";
                return false;
            }
            out += static_cast<char>(value);
            break;
        }
        default:
            // One to three octal digits: "\101" runs 1, 8, 65 and gives 'A'. Three digits can
            // reach 511, so just the low byte is kept.
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int digits = 1; digits < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7'; ++digits)
                    value = value * 8 + (s[++i] - '0');
                out += static_cast<char>(value & 0xff);
                break;
            }
            why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    if (!trimmed(s.substr(i + 1)).empty()) {
        why = "text after the closing quote";
        return false;
    }
    return true;
}

// The literal pieces of a pattern around its {n} placeholders, and the placeholders' numbers.
struct Pattern {
    std::vector<std::string> pieces;  // one more than the placeholders
    std::vector<size_t> slots;
};

// "Hi {0}, {1}!" gives the pieces "Hi ", ", " and "!" and the slots 0 and 1. Each placeholder
// opens a new piece, even an empty one, which keeps pieces one longer than slots; fill() and
// matchPattern() index by that.
Pattern splitPattern(std::string_view pattern) {
    Pattern p;
    p.pieces.emplace_back();
    for (size_t i = 0; i < pattern.size(); ++i) {
        size_t j = i + 1;
        size_t n = 0;
        // Reads up to three digits, which bounds n at 999 and with it the argument list
        // matchPattern() allocates. "{}", "{x}" and "{1234}" fail the test below and stay literal
        // text.
        while (pattern[i] == '{' && j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && j < i + 4)
            n = n * 10 + static_cast<size_t>(pattern[j++] - '0');
        if (pattern[i] == '{' && j > i + 1 && j < pattern.size() && pattern[j] == '}') {
            p.slots.push_back(n);
            p.pieces.emplace_back();
            i = j;
        } else {
            p.pieces.back() += pattern[i];
        }
    }
    return p;
}

// The arguments that make `shown` out of `pattern`; nothing when it does not fit or has no
// placeholders.
std::optional<std::vector<std::string>> matchPattern(std::string_view pattern, std::string_view shown) {
    const Pattern p = splitPattern(pattern);
    // A pattern of placeholders alone would take any text for its own.
    const bool words = std::any_of(p.pieces.begin(), p.pieces.end(), [](const std::string& w) { return !w.empty(); });
    if (p.slots.empty() || !words || !shown.starts_with(p.pieces.front())) return std::nullopt;
    // Sized by the highest number, not by the count: a pattern holding just {2} gives three
    // arguments, the first two empty.
    std::vector<std::string> args(*std::max_element(p.slots.begin(), p.slots.end()) + 1);
    size_t at = p.pieces.front().size();
    // Each placeholder ends at the first occurrence of the piece after it, and the last piece is
    // tied to the end of the text. "{0} of {1}" against "3 of 10": " of " is found at 1, so
    // argument 0 is "3"; `at` becomes 5 and the rest, "10", is argument 1.
    for (size_t k = 0; k < p.slots.size(); ++k) {
        const std::string& next = p.pieces[k + 1];
        size_t end;
        if (k + 1 == p.slots.size()) {
            // The length test stops the last piece from reusing characters already matched:
            // "a{0}a" must not fit "a", which both starts and ends with "a".
            if (shown.size() < at + next.size() || !shown.ends_with(next)) return std::nullopt;
            end = shown.size() - next.size();
        } else {
            end = shown.find(next, at);
            if (end == std::string_view::npos) return std::nullopt;
        }
        args[p.slots[k]] = std::string(shown.substr(at, end - at));
        at = end + next.size();
    }
    return args;
}

// `code` is non-empty only while `current` holds a catalogue. `previous` is what was in use before
// the last setLanguage() and serves reworded() alone.
struct State {
    std::string folder;
    std::vector<std::string> codes;
    std::string code;
    std::optional<Catalogue> current, previous;
};

// Built on the first call, so a tr() that runs during static initialisation already finds a
// constructed State.
State& state() {
    static State s;
    return s;
}

} // namespace

// Works line by line, gathering fields into `entry`. An entry is filed once something after it
// shows that it is complete: a comment, the next msgctxt or msgid, or the end of the text. The
// first fault abandons the whole catalogue.
std::optional<Catalogue> Catalogue::parse(std::string_view text, const std::string& fileName, std::string& error) {
    Catalogue cat;
    struct Entry {
        // Optional, because a field that is present but empty differs from an absent one: the
        // header entry is recognised by its msgid "".
        std::optional<std::string> context, id, plural, str;
        int nextPlural = 0;
        bool fuzzy = false;
        int line = 0;
    };
    Entry entry;
    bool nextFuzzy = false;
    std::string ignored;
    std::string* field = nullptr;  // where a continuation line goes
    std::set<std::string, std::less<>> seen;
    int headerLine = 0;
    int lineNo = 0;
    auto fail = [&](int line, const std::string& why) {
        error = fileName + ":" + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    // Files the entry read so far; false, with `error`, when it is not a whole entry.
    auto finish = [&]() -> bool {
        // Nothing gathered is not a fault: the text may be empty or end in comments.
        if (!entry.id && !entry.context) return true;
        if (!entry.id || !entry.str) {
            error = fileName + ":" + std::to_string(entry.line) + ": " +
                    (entry.id ? "msgid without msgstr" : "msgctxt without msgid");
            return false;
        }
        // The raw lines were checked as they were read, but escapes such as "\xff" can still
        // produce bytes that are not UTF-8.
        if (!isValidUtf8(*entry.str)) {
            error = fileName + ":" + std::to_string(entry.line) + ": the translation is not UTF-8";
            return false;
        }
        const std::string key = entry.context ? *entry.context + kContextEnd + *entry.id : *entry.id;
        if (!seen.insert(key).second) {
            error = fileName + ":" + std::to_string(entry.line) + ": a second entry for \"" + *entry.id + "\"";
            return false;
        }
        // An empty id without a context is the header. It is kept apart from the translations, so
        // tr("") does not return it.
        if (key.empty()) {
            cat.header_ = *entry.str;
            headerLine = entry.line;
        } else {
            cat.keys_.push_back(key);
            // Fuzzy and empty entries are listed in keys_ but get no translation, so find()
            // returns null for them and tr() shows the id.
            if (!entry.fuzzy && !entry.str->empty()) cat.translations_.emplace(key, *entry.str);
        }
        // This destroys the string `field` may point to, so after a successful finish() the caller
        // must set `field` again before a continuation line is read.
        entry = Entry{};
        return true;
    };

    std::string_view rest = text;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first keyword or
    // comment.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    while (!rest.empty()) {
        ++lineNo;
        const auto nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!isValidUtf8(raw)) return fail(lineNo, "not UTF-8");
        const std::string_view line = trimmed(raw);
        // A blank line ends a run of quoted strings but not the entry: msgstr may still follow its
        // msgid after one.
        if (line.empty()) {
            field = nullptr;
            continue;
        }
        if (line.front() == '#') {
            if (entry.str && !finish()) return std::nullopt;
            // The flag belongs to the entry below the comment, so it waits in nextFuzzy until that
            // entry's first line takes it.
            if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) nextFuzzy = true;
            field = nullptr;
            continue;
        }
        std::string why;
        if (line.front() == '"') {
            if (!field) return fail(lineNo, "a string that continues no msgid or msgstr");
            // Appends to the field begun above: msgid "" followed by "Hello " and "world" reads as
            // "Hello world".
            if (!readQuoted(line, *field, why)) return fail(lineNo, why);
            continue;
        }
        const auto space = line.find_first_of(" \t");
        const std::string_view keyword = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view{} : trimmed(line.substr(space));
        // Makes the slot present even when its string is empty, and points `field` at it so the
        // lines below continue it.
        auto begin = [&](std::optional<std::string>& slot) -> bool {
            slot.emplace();
            field = &*slot;
            return readQuoted(value, *slot, why);
        };
        if (keyword == "msgctxt" || keyword == "msgid") {
            if (entry.str && !finish()) return std::nullopt;
            if (entry.id) return fail(lineNo, "msgid without msgstr before this line");
            if (keyword == "msgctxt" && entry.context) return fail(lineNo, "a second msgctxt");
            // True on the entry's first line, be it msgctxt or msgid. With a context, the msgid
            // line that follows must not reset the line number or lose the fuzzy flag.
            if (!entry.context) {
                entry.line = lineNo;
                entry.fuzzy = nextFuzzy;
                nextFuzzy = false;
            }
            if (!begin(keyword == "msgctxt" ? entry.context : entry.id)) return fail(lineNo, why);
        } else if (keyword == "msgid_plural") {
            if (!entry.id || entry.plural || entry.str) return fail(lineNo, "msgid_plural out of place");
            if (!begin(entry.plural)) return fail(lineNo, why);
        } else if (keyword == "msgstr") {
            if (!entry.id || entry.str) return fail(lineNo, "msgstr without its msgid");
            if (entry.plural) return fail(lineNo, "a plural entry wants msgstr[0], msgstr[1], ...");
            if (!begin(entry.str)) return fail(lineNo, why);
        } else if (keyword.starts_with("msgstr[")) {
            // Plural forms must come in the order 0, 1, 2 and so on, without gaps.
            const std::string expected = "msgstr[" + std::to_string(entry.nextPlural) + "]";
            if (!entry.plural || keyword != expected) return fail(lineNo, "expected " + expected);
            ++entry.nextPlural;
            if (keyword == "msgstr[0]") {
                if (!begin(entry.str)) return fail(lineNo, why);
            } else {
                // Later plural forms are still checked for syntax, along with their continuation
                // lines, but their text goes to a scratch string.
                ignored.clear();
                field = &ignored;
                if (!readQuoted(value, ignored, why)) return fail(lineNo, why);
            }
        } else {
            return fail(lineNo, "unexpected '" + std::string(keyword) + "'");
        }
    }
    // The last entry has no line after it to file it. An entry still lacking its msgid or msgstr
    // is reported here.
    if (!finish()) return std::nullopt;
    std::string charset = cat.header("Content-Type");
    if (const auto at = charset.find("charset="); at != std::string::npos) {
        // 8 is the length of "charset=". Upper-casing lets "utf-8" pass, and a header that names
        // no charset is accepted.
        charset = std::string(trimmed(charset.substr(at + 8)));
        std::transform(charset.begin(), charset.end(), charset.begin(), [](unsigned char c) { return std::toupper(c); });
        if (charset != "UTF-8") return fail(headerLine, "the charset is " + charset + ", not UTF-8");
    }
    return cat;
}

// The pointer leads into the catalogue's own map, so it must not outlive the entries. Without a
// context the view is looked up directly, with no key string built.
const std::string* Catalogue::find(std::string_view msgid, std::string_view context) const {
    if (context.empty()) {
        const auto it = translations_.find(msgid);
        return it == translations_.end() ? nullptr : &it->second;
    }
    std::string key(context);
    key += kContextEnd;
    key += msgid;
    const auto it = translations_.find(key);
    return it == translations_.end() ? nullptr : &it->second;
}

std::string Catalogue::header(std::string_view field) const {
    std::istringstream lines(header_);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first colon, so a value may contain colons itself. Field names are
        // compared with case.
        const auto colon = line.find(':');
        if (colon != std::string::npos && trimmed(std::string_view(line).substr(0, colon)) == field)
            return std::string(trimmed(std::string_view(line).substr(colon + 1)));
    }
    return "";
}

namespace translation {

void setCatalogueFolder(const std::string& folder) {
    State& s = state();
    s.folder = folder;
    s.codes.clear();
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and the list stays empty.
    for (const auto& f : std::filesystem::directory_iterator(folder, ec))
        if (f.path().extension() == ".po" && f.is_regular_file(ec)) s.codes.push_back(f.path().stem().string());
    // Directory order is unspecified; sorting also makes the first match in
    // languageFromEnvironment() predictable.
    std::sort(s.codes.begin(), s.codes.end());
    if (s.codes.empty()) logLine("Translations: no catalogues in " + folder + "; showing the source strings");
}

const std::vector<std::string>& languages() { return state().codes; }

bool setLanguage(const std::string& code) {
    State& s = state();
    // Done before anything can fail, so that after a refused catalogue reworded() can still take
    // the texts on screen back to the source strings.
    s.previous = std::move(s.current);
    // A moved-from optional still counts as holding a value, so it has to be reset for tr() to
    // fall back to the ids.
    s.current.reset();
    s.code.clear();
    if (code.empty()) return true;
    const std::string file = (std::filesystem::path(s.folder) / (code + ".po")).string();
    if (std::find(s.codes.begin(), s.codes.end(), code) == s.codes.end()) {
        logLine("Translations: no catalogue " + file + "; showing the source strings");
        return false;
    }
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    // When the size cannot be read, file_size() returns the largest uintmax_t, which is over the
    // limit too, so that case is refused here as well.
    if (!in || std::filesystem::file_size(file, ec) > kLargestCatalogue) {
        logLine("Translations: cannot read " + file + "; showing the source strings");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    s.current = Catalogue::parse(text.str(), file, error);
    if (!s.current) {
        logLine("Translations: " + error + "; the catalogue is refused, showing the source strings");
        return false;
    }
    // Set last, so language() does not name a catalogue that failed to load.
    s.code = code;
    return true;
}

const std::string& language() { return state().code; }

std::string languageName() {
    const State& s = state();
    if (!s.current) return "";
    const std::string name = s.current->header("X-Language-Name");
    return name.empty() ? s.code : name;
}

std::string languageFromEnvironment() {
    std::string locale;
    // The first variable that is not empty decides, even if nothing on offer matches it: LC_ALL=C
    // gives "" whatever LANG says.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) {
            locale = v;
            break;
        }
    // Drops the encoding and modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE".
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return "";
    const std::vector<std::string>& codes = state().codes;
    if (std::find(codes.begin(), codes.end(), locale) != codes.end()) return locale;
    const std::string lang = locale.substr(0, locale.find('_'));
    for (const std::string& code : codes)
        if (code == lang || code.starts_with(lang + "_")) return code;
    return "";
}

std::optional<std::string> reworded(const std::string& shown) {
    const State& s = state();
    std::vector<std::string> keys;
    // Both key lists are needed: an id missing from the previous catalogue was shown as it stands,
    // and may be listed in the current one alone.
    for (const std::optional<Catalogue>* c : {&s.previous, &s.current})
        if (*c) keys.insert(keys.end(), (*c)->keys().begin(), (*c)->keys().end());
    // Repeats what tr() gives for `id` under catalogue `c`, including the fallback to the id.
    auto form = [](const std::optional<Catalogue>& c, const std::string& id) {
        const std::string* t = c ? c->find(id) : nullptr;
        return t ? *t : id;
    };
    // tr() looks ids up without a context, so entries that have one cannot be the source of a
    // shown text.
    std::erase_if(keys, [](const std::string& key) { return key.find(kContextEnd) != std::string::npos; });
    // Exact texts are tried over all keys before any pattern, since a loose pattern could
    // otherwise claim a text that is an entry of its own. If two ids share a translation, the
    // first key wins.
    for (const std::string& key : keys)
        if (form(s.previous, key) == shown) return form(s.current, key);
    for (const std::string& key : keys)
        if (auto args = matchPattern(form(s.previous, key), shown)) return fill(form(s.current, key), *args);
    return std::nullopt;
}

// The pattern is split before anything is inserted, so an argument that itself contains "{1}" is
// not expanded again.
std::string fill(std::string_view pattern, const std::vector<std::string>& args) {
    const Pattern p = splitPattern(pattern);
    std::string out = p.pieces.front();
    for (size_t k = 0; k < p.slots.size(); ++k) {
        out += p.slots[k] < args.size() ? args[p.slots[k]] : "{" + std::to_string(p.slots[k]) + "}";
        out += p.pieces[k + 1];
    }
    return out;
}

} // namespace translation

// Returns a copy, so text already obtained does not follow a later setLanguage(); reworded()
// converts such text.
std::string tr(std::string_view msgid) {
    const std::optional<Catalogue>& c = state().current;
    const std::string* t = c ? c->find(msgid) : nullptr;
    return t ? *t : std::string(msgid);
}

} // namespace hw
