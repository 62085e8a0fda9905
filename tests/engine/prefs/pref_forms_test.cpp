/*
 * Checks the value forms laid over a PrefStore's plain ints and strings: booleans, int arrays kept
 * as text, and sums that stop at the int limits. The tests write through one layer and read
 * through the other, so both the stored form and the value read back are pinned. Most open their
 * own memory store, while the last installs one for the whole process and passes null at the end.
 */
#include "engine/prefs/pref_forms.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

#include <limits>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace hw {
namespace {

using Ints = std::vector<int>;
using Put = std::function<void(PrefStore&)>;

TEST(BoolForm, OnlyAStoredOneReadsTrue) {
    struct Case {
        const char* name;
        Put put;
        bool expected;
    };
    // A stored 2 or -1 does not count as true the way it would in C++, and a text is no int, so it
    // reads like an absent key.
    const Case cases[] = {
        {"absent", [](PrefStore&) {}, false},
        {"0", [](PrefStore& s) { s.setInt("liked", 0); }, false},
        {"1", [](PrefStore& s) { s.setInt("liked", 1); }, true},
        {"2", [](PrefStore& s) { s.setInt("liked", 2); }, false},
        {"-1", [](PrefStore& s) { s.setInt("liked", -1); }, false},
        {"string 1", [](PrefStore& s) { s.setString("liked", "1"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PrefStore::openMemory();
        c.put(*store);
        EXPECT_EQ(getBool(*store, "liked"), c.expected);
    }
}

TEST(BoolForm, WritesOneAndZero) {
    auto store = PrefStore::openMemory();
    setBool(*store, "unlimitedResumes", true);
    // The default of -1 tells a written 0 from an absent key; with a default of 0, a setBool that
    // merely removed the key for false would pass.
    EXPECT_EQ(store->getInt("unlimitedResumes", -1), 1);
    setBool(*store, "unlimitedResumes", false);
    EXPECT_EQ(store->getInt("unlimitedResumes", -1), 0);
    EXPECT_FALSE(getBool(*store, "unlimitedResumes"));
}

// The stored text is fixed: saves made by earlier builds must keep reading the same.
TEST(IntArrayForm, MatchesTheStoredTextBothWays) {
    struct Case {
        Ints values;
        const char* text;
    };
    // An empty array has a text of its own and reads back as no elements, so it stays distinct
    // from an absent key, which gives the default array.
    const Case cases[] = {
        {{1, 0, 0, 0, 0}, "AQEAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {{-1, 2, 300, 0, 7}, "Af////8CAAAALAEAAAAAAAAHAAAA"},
        {{}, "AQ=="},
        {{5}, "AQUAAAA="},
        {{5, 6}, "AQUAAAAGAAAA"},
        {{INT_MIN, INT_MAX}, "AQAAAID///9/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto store = PrefStore::openMemory();
        setIntArray(*store, "IngameTrucks", c.values);
        EXPECT_EQ(store->getString("IngameTrucks"), c.text);

        LogCapture cap;
        store->setString("IngameTrucks", c.text);
        // The default here would be five nines, which equals no case, so a silent fallback cannot
        // pass. The 5 sizes that default alone: the one-element case comes back with one element,
        // not padded to five.
        EXPECT_EQ(getIntArray(*store, "IngameTrucks", 9, 5), c.values);
        EXPECT_TRUE(cap.lines.empty());
    }
}

TEST(IntArrayForm, AbsentKeyGivesTheDefaultArray) {
    auto store = PrefStore::openMemory();
    EXPECT_EQ(getIntArray(*store, "IngameTrucks", 0, 5), Ints(5, 0));
    EXPECT_EQ(getIntArray(*store, "IngameTrucks", 3, 2), Ints({3, 3}));
    EXPECT_EQ(getIntArray(*store, "IngameTrucks", 3, 0), Ints());
    EXPECT_EQ(getIntArray(*store, "IngameTrucks", 3, -4), Ints());
}

// Each damaged value logs exactly one line; undecodable text falls back to the default array,
// decodable text of the wrong shape gives no elements.
TEST(IntArrayForm, DamagedValuesAreReported) {
    // The inner lambda copies t because it runs later, in the loop, after this call's argument is
    // gone.
    auto text = [](std::string t) -> Put {
        return [t](PrefStore& s) { s.setString("trucks", t); };
    };
    struct Case {
        const char* name;
        Put put;
        Ints expected;
        const char* line;
        bool exactLine;
    };
    // Parentheses make this five nines; braces would make the two elements 5 and 9.
    const Ints defaults(5, 9);
    const Case cases[] = {
        {"partial element", text("AQEAAA=="), {}, "Corrupt preference file for trucks", true},
        {"float array", text("AAAAgD8="), {}, "trucks is not a int array", true},
        {"length checked before type", text("AwECAw=="), {}, "Corrupt preference file for trucks",
         true},
        {"empty", text(""), defaults, "trucks", false},
        {"not base64", text("not base64"), defaults, "trucks", false},
        {"missing padding", text("AQUAAAA"), defaults, "trucks", false},
        {"padding inside", text("AQ==AQUAAAA="), defaults, "trucks", false},
        {"stray padding", text("AQ=A"), defaults, "trucks", false},
        {"stored as int", [](PrefStore& s) { s.setInt("trucks", 1); }, defaults, "trucks", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = PrefStore::openMemory();
        c.put(*store);
        // Capturing starts after the write, so the one line counted must come from the read.
        LogCapture cap;
        EXPECT_EQ(getIntArray(*store, "trucks", 9, 5), c.expected);
        ASSERT_EQ(cap.lines.size(), 1u);
        if (c.exactLine)
            EXPECT_EQ(cap.lines[0], c.line);
        else
            EXPECT_TRUE(cap.contains(c.line)) << cap.lines[0];
    }
}

TEST(StoredInts, SumsSaturateAtTheLimitsOfTheStoredForm) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        int stored;
        int64_t amount;
        int sum;
    };
    auto store = PrefStore::openMemory();
    // 2147483000 + 1000 is 353 past the int maximum and has to stop there, not wrap to a negative.
    // The last case adds a negative amount at the top limit and gets exactly 0, so an in-range sum
    // is left alone.
    for (const Case c : {Case{100, 1000, 1100}, Case{2147483000, 1000, kMax}, Case{kMax, 1, kMax}, Case{-5, -10, -15},
                         Case{kMin, -1, kMin}, Case{kMin + 1, -3, kMin}, Case{kMax, -kMax, 0}}) {
        store->setInt("cash", c.stored);
        EXPECT_EQ(addToStoredInt(*store, "cash", c.amount), c.sum) << c.stored << " + " << c.amount;
        EXPECT_EQ(store->getInt("cash"), c.sum);
    }
    EXPECT_EQ(addToStoredInt(*store, "absent", 1, 7), 8) << "an absent key starts from its default";
    EXPECT_EQ(toStoredInt(int64_t{1} << 40), kMax);
}

TEST(ProcessWideForms, UseTheInstalledStore) {
    // The forms called below without a store argument work on this one. The null passed at the end
    // keeps it from staying installed for tests that run later in the same process.
    prefs::install(PrefStore::openMemory());
    setIntArray("IngameTrucks", {1, 2});
    setBool("followed", true);
    EXPECT_EQ(prefs::store().getString("IngameTrucks"), "AQEAAAACAAAA");
    EXPECT_EQ(getIntArray("IngameTrucks", 0, 5), Ints({1, 2}));
    EXPECT_TRUE(getBool("followed"));
    prefs::install(nullptr);
}

} // namespace
} // namespace hw
