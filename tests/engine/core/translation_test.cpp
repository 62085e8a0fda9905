// The .po reader takes what gettext's tools write and refuses, by file and line, what they would
// refuse; the language in use decides what tr() gives, and a refused catalogue leaves the source
// strings.
#include "engine/core/log.h"
#include "engine/core/translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using hw::Catalogue;

// Gives no value when the text is refused. The name t.po is what error messages then carry before
// the line number.
std::optional<Catalogue> parse(const std::string& text, std::string* errorOut = nullptr) {
    std::string error;
    auto c = Catalogue::parse(text, "t.po", error);
    if (errorOut) *errorOut = error;
    return c;
}

TEST(PoReader, ReadsEntriesAsGettextWritesThem) {
    // An empty msgid is the header only if no string continues it: the second one here goes on
    // over two lines and becomes the ordinary entry "two lines". The sample also mixes in a
    // Windows line ending, a context, a fuzzy entry, an obsolete one and a plural.
    const std::string po = "# translator's note\n"
                           "msgid \"\"\n"
                           "msgstr \"\"\n"
                           "\"Language: zh_CN\\n\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\n"
                           "#: content/scenes/menu_scene.cpp:12\n"
                           "msgid \"PLAY\"\n"
                           "msgstr \"开始\"\n"
                           "\n"
                           "msgid \"\"\n"
                           "\"two \"\n"
                           "\"lines\"\n"
                           "msgstr \"a \\\"quoted\\\"\\nword\\t\\\\ \\101\\x42\"\n"
                           "\r\n"
                           "msgctxt \"gear\"\n"
                           "msgid \"D\"\n"
                           "msgstr \"前进\"\n"
                           "msgid \"untranslated\"\n"
                           "msgstr \"\"\n"
                           "#, fuzzy\n"
                           "msgid \"guess\"\n"
                           "msgstr \"猜\"\n"
                           "#~ msgid \"gone\"\n"
                           "#~ msgstr \"走了\"\n"
                           "msgid \"one truck\"\n"
                           "msgid_plural \"{0} trucks\"\n"
                           "msgstr[0] \"一辆卡车\"\n"
                           "msgstr[1] \"{0} 辆卡车\"\n";
    std::string error;
    auto c = parse(po, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(*c->find("PLAY"), "开始");
    // Escapes are decoded as in C: octal \101 is 65, the letter A, and hexadecimal \x42 is 66, the
    // letter B.
    EXPECT_EQ(*c->find("two lines"), "a \"quoted\"\nword\t\\ AB");
    EXPECT_EQ(*c->find("D", "gear"), "前进");
    EXPECT_EQ(c->find("D"), nullptr) << "a context keeps its entry apart";
    EXPECT_EQ(c->find("untranslated"), nullptr);
    EXPECT_EQ(c->find("guess"), nullptr) << "fuzzy entries are not used";
    EXPECT_EQ(c->find("gone"), nullptr);
    // A plural entry looked up by its singular gives msgstr[0].
    EXPECT_EQ(*c->find("one truck"), "一辆卡车");
    EXPECT_EQ(c->header("Language"), "zh_CN");
    // A header field that is absent reads as an empty string, not as an error.
    EXPECT_EQ(c->header("Plural-Forms"), "");
}

TEST(PoReader, RefusesMalformedTextNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"msgid \"a\"\nmsgstr \"b\n", "t.po:2: the string is not closed"},
        {"msgid \"a\"\nmsgstr \"b\" junk\n", "t.po:2: text after the closing quote"},
        {"msgid \"a\"\nmsgstr \"\\q\"\n", "t.po:2: unknown escape \\q"},
        {"msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", "t.po:3: msgid without msgstr before this line"},
        {"msgid \"a\"\n", "t.po:1: msgid without msgstr"},
        {"msgstr \"a\"\n", "t.po:1: msgstr without its msgid"},
        {"\"stray\"\n", "t.po:1: a string that continues no msgid or msgstr"},
        {"msgid a\nmsgstr \"b\"\n", "t.po:1: a quoted string was expected"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n", "t.po:3: a second entry for \"a\""},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"b\"\n", "t.po:3: a plural entry wants msgstr[0]"},
        {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n", "t.po:3: expected msgstr[0]"},
        {"msgid \"a\"\nmsgstr \"b\"\nmsgcontext \"x\"\n", "t.po:3: unexpected 'msgcontext'"},
        {"msgid \"a\"\nmsgstr \"\xff\"\n", "t.po:2: not UTF-8"},
        {"msgid \"a\"\nmsgstr \"\\377\"\n", "t.po:1: the translation is not UTF-8"},
        {"msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=GB2312\\n\"\n", "t.po:1: the charset is GB2312"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, &error)) << c.text;
        // Only the start is compared, so a message may go on with more detail.
        EXPECT_TRUE(error.starts_with(c.error)) << c.text << "\n  gave: " << error;
    }
}

TEST(TrFill, PlaceholdersTakeTheirArgumentsInAnyOrder) {
    EXPECT_EQ(hw::translation::fill("{1} of {0}", {"a", "b"}), "b of a");
    EXPECT_EQ(hw::translation::fill("{0}{0} {2}", {"x"}), "xx {2}") << "a missing argument stays visible";
    // Braces without a number inside are ordinary text and come through unchanged.
    EXPECT_EQ(hw::translation::fill("{x} {} {", {"a"}), "{x} {} {");
}

// Gives each test a folder with three catalogues: en has an empty translation for PLAY, zh_CN also
// carries its own display name, and de breaks off inside a string on its second line. The
// language, the folder and the environment variables belong to the whole process, so TearDown goes
// back to the source strings and clears the variables.
class LanguageTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/haulway-lang-XXXXXX";
        dir = mkdtemp(tmpl);
        write("en.po", "msgid \"现金：{0}\"\nmsgstr \"Cash: {0}\"\nmsgid \"PLAY\"\nmsgstr \"\"\n");
        write("zh_CN.po", "msgid \"\"\nmsgstr \"X-Language-Name: 中文\\n\"\n"
                          "msgid \"PLAY\"\nmsgstr \"开始\"\nmsgid \"{0} of {1}\"\nmsgstr \"{1}之{0}\"\n");
        write("de.po", "msgid \"PLAY\"\nmsgstr \"SPIELEN\n");
        hw::translation::setCatalogueFolder(dir);
    }
    void TearDown() override {
        hw::translation::setLanguage("");
        std::filesystem::remove_all(dir);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir + "/" + name) << text; }
};

TEST_F(LanguageTest, TrShowsTheCatalogueInUseAndTheSourceOtherwise) {
    // The names come from the files in the folder, in sorted order. The malformed de is listed
    // too: being on offer does not mean that a catalogue can be read.
    EXPECT_EQ(hw::translation::languages(), (std::vector<std::string>{"de", "en", "zh_CN"}));
    EXPECT_EQ(hw::tr("PLAY"), "PLAY");
    ASSERT_TRUE(hw::translation::setLanguage("zh_CN"));
    EXPECT_EQ(hw::tr("PLAY"), "开始");
    // The pattern is looked up before it is filled: "{0} of {1}" becomes "{1}之{0}", and then 3 and
    // "5" give 5之3. Numbers and strings can be mixed as arguments.
    EXPECT_EQ(hw::tr("{0} of {1}", 3, "5"), "5之3");
    EXPECT_EQ(hw::tr("not in it"), "not in it");
    // This name is read from the X-Language-Name header; en has no such header, so its code is
    // shown instead.
    EXPECT_EQ(hw::translation::languageName(), "中文");
    ASSERT_TRUE(hw::translation::setLanguage("en"));
    EXPECT_EQ(hw::tr("现金：{0}", 250), "Cash: 250");
    EXPECT_EQ(hw::tr("PLAY"), "PLAY") << "an empty msgstr shows the source";
    EXPECT_EQ(hw::translation::languageName(), "en");
}

TEST_F(LanguageTest, AMalformedOrMissingCatalogueIsRefusedForTheSourceStrings) {
    // A working language comes first, so that the refusal has something to undo: afterwards no
    // language is in use and PLAY is no longer 开始.
    ASSERT_TRUE(hw::translation::setLanguage("zh_CN"));
    hw::LogCapture log;
    EXPECT_FALSE(hw::translation::setLanguage("de"));
    EXPECT_TRUE(log.contains(dir + "/de.po:2: the string is not closed")) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(hw::translation::language(), "");
    EXPECT_EQ(hw::tr("PLAY"), "PLAY");
    EXPECT_FALSE(hw::translation::setLanguage("fr"));
    EXPECT_TRUE(log.contains("no catalogue " + dir + "/fr.po"));
}

// LC_ALL outranks LC_MESSAGES, which outranks LANG, and an empty variable counts as unset.
// Encoding and modifier are dropped, so en_GB.UTF-8@euro is read as en_GB. With no catalogue for
// that region another of the same language serves: en for en_GB, zh_CN for zh_SG. C, POSIX and a
// language without a catalogue give an empty string, meaning the source strings.
TEST_F(LanguageTest, TheEnvironmentPicksALanguageOnOffer) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "zh_CN"},
        {nullptr, nullptr, "zh_SG.UTF-8", "zh_CN"},
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "en_GB.UTF-8@euro", "en"},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "zh_CN"},
        {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "en"},
        {"", nullptr, "zh_CN", "zh_CN"},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, "fr_FR.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        const std::pair<const char*, const char*> vars[] = {{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        // Null entries are unset explicitly, or a value from the case before, or from the shell
        // that runs the tests, would decide the result.
        for (const auto& [name, value] : vars) value ? setenv(name, value, 1) : unsetenv(name);
        EXPECT_EQ(hw::translation::languageFromEnvironment(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LanguageTest, TextsShownBeforeASwitchAreReworded) {
    ASSERT_TRUE(hw::translation::setLanguage("zh_CN"));
    // These are kept as plain strings, as a label on screen would hold them; rewording has only
    // the finished text to go by.
    const std::string play = hw::tr("PLAY"), of = hw::tr("{0} of {1}", 2, 9);
    ASSERT_TRUE(hw::translation::setLanguage("en"));
    EXPECT_EQ(hw::translation::reworded(play), "PLAY");
    // The text shown was "9之2". Matched against "{1}之{0}" it gives back 9 for {1} and 2 for {0};
    // en has no entry for this pattern, so they fill the source "{0} of {1}".
    EXPECT_EQ(hw::translation::reworded(of), "2 of 9");
    // No value tells the caller that the text matches no known wording.
    EXPECT_EQ(hw::translation::reworded("42"), std::nullopt) << "a number is nobody's translation";
    ASSERT_TRUE(hw::translation::setLanguage(""));
    // With no language in use the way back leads to the source string: "Cash: 70" matches en's
    // "Cash: {0}", and the 70 goes into its msgid.
    EXPECT_EQ(hw::translation::reworded("Cash: 70"), "现金：70");
    ASSERT_TRUE(hw::translation::setLanguage("zh_CN"));
    EXPECT_EQ(hw::translation::reworded("PLAY"), "开始") << "from the source strings";
}

} // namespace
