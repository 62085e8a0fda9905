#pragma once
// The texts a player reads, in the player's language. The strings written in the code are the
// message ids; each language has a gettext catalogue <folder>/<code>.po (e.g. "zh_CN.po") whose
// entries give their translations. An id the catalogue lacks, leaves empty or marks fuzzy is
// shown as it stands, and so is every id while no catalogue is chosen (the source strings).
// Main thread only.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace hw {

// One .po file read into memory.
class Catalogue {
public:
    // Reads the text of a .po file: entries of msgctxt (optional), msgid and msgstr, each a run
    // of quoted strings with C escapes on the keyword's line and the lines below; comments start
    // with '#' ("#, fuzzy" marks an entry that is not used, "#~" an obsolete one). Plural entries
    // keep msgstr[0]. Nothing, with `error` as "FILE:LINE: fault", when the text is malformed,
    // is not UTF-8 or declares another charset.
    static std::optional<Catalogue> parse(std::string_view text, const std::string& fileName, std::string& error);

    // The translation of `msgid` in `context` ("" for none); null when there is none.
    const std::string* find(std::string_view msgid, std::string_view context = {}) const;
    // A field of the header entry (the one with the empty msgid), e.g. "Language"; "" when absent.
    std::string header(std::string_view field) const;
    // Every message id with its context (context "\x04" id, as gettext keys them), translated or not.
    const std::vector<std::string>& keys() const { return keys_; }

private:
    std::map<std::string, std::string, std::less<>> translations_;  // key -> msgstr, non-empty
    std::vector<std::string> keys_;
    std::string header_;
};

namespace translation {

// Where the catalogues are: every "<code>.po" in `folder` is a language on offer.
void setCatalogueFolder(const std::string& folder);
// The codes on offer, sorted ("en", "zh_CN").
const std::vector<std::string>& languages();
// Shows `code`'s catalogue from now on; "" shows the source strings. A catalogue that cannot be
// read or is malformed is refused with one log line naming the file and the line, and the source
// strings are shown. True when `code`'s catalogue is in use.
bool setLanguage(const std::string& code);
// The code in use, "" for the source strings.
const std::string& language();
// The name of the language in use as its catalogue gives it ("X-Language-Name" in the header),
// else its code; "" for the source strings.
std::string languageName();
// The language on offer that the environment asks for: the first set of LC_ALL, LC_MESSAGES and
// LANG, matched by its exact code ("zh_CN" of "zh_CN.UTF-8"), then by its language alone ("zh");
// "" for C, POSIX, nothing set or nothing on offer.
std::string languageFromEnvironment();
// What `shown`, a text made by tr() in the language before the last setLanguage(), reads in the
// language now in use (arguments of its {n} placeholders kept); nothing when `shown` is not such
// a text.
std::optional<std::string> reworded(const std::string& shown);

// `pattern` with each {n} replaced by args[n]; a placeholder with no argument stays as it is.
std::string fill(std::string_view pattern, const std::vector<std::string>& args);

inline std::string argText(std::string s) { return s; }
inline std::string argText(const char* s) { return s; }
template <class N, class = std::enable_if_t<std::is_arithmetic_v<N>>>
std::string argText(N n) { return std::to_string(n); }

} // namespace translation

// The text a player reads for `msgid`, in the language in use. Every text a player reads goes
// through here, so `hw::tr("` finds them all.
std::string tr(std::string_view msgid);
// The same with {0}, {1}, ... replaced by `args` in order (numbers in decimal).
template <class... Args>
std::string tr(std::string_view msgid, const Args&... args) {
    return translation::fill(tr(msgid), {translation::argText(args)...});
}

} // namespace hw
