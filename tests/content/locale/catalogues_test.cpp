// The shipped catalogues read cleanly, hold the same messages, and cover every literal the code
// passes to hw::tr; every one but English translates them all, and the game's own Chinese texts
// stand in the Chinese one word for word.
#include "content/content.h"
#include "engine/core/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so the UTF-8 texts and line ends reach the
// parser unchanged. A file that cannot be opened reads as an empty string, with no error here.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A catalogue that does not parse fails the test with the parser's error but still returns an
// empty one, so the caller can go on. ADD_FAILURE is used because the ASSERT macros return void
// and cannot stand in a function that returns a value.
hw::Catalogue load(const std::string& code) {
    const fs::path file = fs::path(contentDir()) / "locale" / (code + ".po");
    std::string error;
    auto c = hw::Catalogue::parse(readAll(file), file.string(), error);
    if (!c) ADD_FAILURE() << error;
    return c ? *c : hw::Catalogue{};
}

// The C++ string literals passed straight to hw::tr( in the sources under `dir`, unescaped.
std::set<std::string> trLiterals(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
        if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
        const std::string text = readAll(f.path());
        // The searched text is 8 characters long, so at + 8 is the first character inside the
        // quotes. A call that passes a variable, or has a space or line break before the quote, is
        // not collected.
        for (size_t at = text.find("hw::tr(\""); at != std::string::npos; at = text.find("hw::tr(\"", at + 1)) {
            std::string s;
            for (size_t i = at + 8; i < text.size() && text[i] != '"'; ++i) {
                // Taking the character after a backslash here keeps an escaped quote from ending
                // the literal. Only n and t are turned into control characters; other escapes keep
                // just the character itself.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    const char e = text[++i];
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    s += text[i];
                }
            }
            out.insert(s);
        }
    }
    return out;
}

TEST(Catalogues, CoverEveryTextTheCodeTranslates) {
    const fs::path root = fs::path(contentDir()).parent_path();
    std::set<std::string> used;
    for (const char* dir : {"game", "content", "app"}) used.merge(trLiterals(root / dir));
    // Guards the loop below, which would pass without checking anything if the scan found no
    // calls.
    EXPECT_GT(used.size(), 50u);
    const hw::Catalogue en = load("en");
    const std::set<std::string> enKeys(en.keys().begin(), en.keys().end());
    for (const std::string& id : used) EXPECT_TRUE(enKeys.count(id)) << "en.po lacks \"" << id << "\"";
    int others = 0;
    // Walking the folder means a newly added language is held to these checks without being named
    // here.
    for (const auto& f : fs::directory_iterator(fs::path(contentDir()) / "locale")) {
        const std::string code = f.path().stem().string();
        if (f.path().extension() != ".po" || code == "en") continue;
        ++others;
        const hw::Catalogue c = load(code);
        const std::set<std::string> keys(c.keys().begin(), c.keys().end());
        EXPECT_EQ(keys, enKeys) << code << ".po holds other messages than en.po";
        for (const std::string& id : keys) EXPECT_NE(c.find(id), nullptr) << code << ".po leaves \"" << id << "\" untranslated";
        EXPECT_NE(c.header("X-Language-Name"), "") << code;
    }
    EXPECT_GE(others, 1);
    EXPECT_EQ(load("zh_CN").header("X-Language-Name"), "中文");
    EXPECT_EQ(en.header("X-Language-Name"), "ENGLISH");
}

TEST(Catalogues, KeepTheGamesChineseWordingAndGiveItInEnglish) {
    const hw::Catalogue en = load("en"), zh = load("zh_CN");
    // The second id differs from the first only by its trailing space; they are separate keys and
    // each needs its own entry.
    for (const char* id : {"这辆卡车可用", "这辆卡车可用 ", "解锁卡车需要 {0} 现金", "现金：{0}"}) {
        ASSERT_NE(zh.find(id), nullptr) << id;
        EXPECT_EQ(*zh.find(id), id);
        ASSERT_NE(en.find(id), nullptr) << id;
        // In UTF-8 the lead bytes E4 to E9 cover U+4000 to U+9FFF, where the common Chinese
        // characters lie, so finding none of them shows the text was translated. Full-width
        // punctuation starts with other bytes and would pass.
        EXPECT_EQ(en.find(id)->find_first_of("\xe4\xe5\xe6\xe7\xe8\xe9"), std::string::npos) << *en.find(id);
    }
    EXPECT_EQ(en.find("PLAY"), nullptr) << "English source strings stand as they are";
}

} // namespace
