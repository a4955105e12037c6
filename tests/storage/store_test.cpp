/*
 * Pins down how Store and StoreRegistry treat names, files and entries. The registry checks a name
 * and hands out one shared Store per file; a Store loads its file into memory, is changed there,
 * and reaches the disk again through save, or drops its changes through reload. The load tests
 * separate content that reads as empty from files that are errors, and the save tests use a hard
 * link and blocked paths to show that the old file is replaced whole or left alone.
 */
#include "storage/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support/temp_folder.h"

namespace cobblestrand::storage {
namespace {

using testing::TempFolder;

TEST(Store, NamesMustBeBareFileNames) {
    // Dots are refused when they are the whole name, not inside or in front of a longer one.
    for (std::string_view name : {"settings.json", "recent-files.json", ".hidden", "a..b"}) {
        EXPECT_TRUE(is_bare_file_name(name)) << name;
    }
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte of the last name and its length of 3; as a plain C string
    // it would end after the a and pass as a good name.
    for (std::string_view name : {""sv, "."sv, ".."sv, "a/b.json"sv, "../settings.json"sv,
                                  "/etc/passwd"sv, "a\\b"sv, "a\0b"sv}) {
        EXPECT_FALSE(is_bare_file_name(name)) << name;
    }
}

TEST(Store, RegistryGivesOneSharedStorePerFileInsideTheDataFolder) {
    TempFolder folder;
    StoreRegistry registry(
        [&]() -> Result<std::filesystem::path, std::string> { return folder / "data"; });
    auto first = registry.open("settings.json");
    auto again = registry.open("settings.json");
    auto other = registry.open("onboarding.json");
    ASSERT_TRUE(first.ok() && again.ok() && other.ok());
    // Compares the pointers, not the contents: a change made through one handle has to be visible
    // through the other without a save.
    EXPECT_EQ(first.value(), again.value());
    EXPECT_NE(first.value(), other.value());
    EXPECT_EQ(registry.find("settings.json"), first.value());
    EXPECT_EQ(registry.find("recent-files.json"), nullptr);

    first.value()->set("language", "de");
    EXPECT_EQ(again.value()->get("language"), Json("de"));
    ASSERT_TRUE(first.value()->save().ok());
    EXPECT_EQ(Json::parse(folder.read("data/settings.json")), Json({{"language", "de"}}));

    auto escaped = registry.open("../outside.json");
    ASSERT_FALSE(escaped.ok());
    EXPECT_NE(escaped.error().find("bare file names"), std::string::npos) << escaped.error();

    StoreRegistry homeless([]() -> Result<std::filesystem::path, std::string> {
        return fail(std::string("no home"));
    });
    EXPECT_EQ(homeless.open("settings.json").error(), "no home");
}

TEST(Store, LoadsWhatTheFileHoldsAndTreatsNonObjectsAsEmpty) {
    TempFolder folder;
    const struct {
        std::string_view content;
        Json expected;
    } cases[] = {
        {R"({"language":"fr","unknown":{"kept":[1,2]}})",
         Json::parse(R"({"language":"fr","unknown":{"kept":[1,2]}})")},
        {"", Json::object()},
        {"not json", Json::object()},
        {"[1,2,3]", Json::object()},
        {"\"text\"", Json::object()},
    };
    for (const auto& c : cases) {
        auto store = Store::load(folder.write("s.json", c.content));
        ASSERT_TRUE(store.ok()) << c.content;
        EXPECT_EQ(store.value()->length(), c.expected.size()) << c.content;
        for (const auto& [key, value] : c.expected.items()) {
            EXPECT_EQ(store.value()->get(key), value);
        }
    }
    // A file that does not exist yet is a normal start, unlike the unreadable ones in the next
    // test.
    auto missing = Store::load(folder / "missing.json");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.value()->length(), 0u);
}

// An empty store handed out here could be saved later in place of content that was merely
// unreadable.
TEST(Store, AnUnreadableFileIsAnErrorNotAnEmptyStore) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.json");
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    folder.write("file", "x");

    EXPECT_EQ(Store::load(folder / "folder.json").error(), "Is a directory (os error 21)");
    EXPECT_EQ(Store::load(folder / "fifo.json").error(),
              "fifo.json is not a regular file (a pipe, socket or device)");  // and no hang
    EXPECT_EQ(Store::load(folder / "file" / "settings.json").error(),
              "Not a directory (os error 20)");
}

TEST(Store, SaveReplacesTheFileWholeAndKeepsUnknownMembers) {
    TempFolder folder;
    const auto file =
        folder.write("settings.json", R"({"analyticsConsent":"denied","language":"en"})");
    // A second name for the old file: a save that wrote in place would change it too.
    ASSERT_EQ(::link(file.c_str(), (folder / "old.json").c_str()), 0);

    auto store = Store::load(file);
    ASSERT_TRUE(store.ok());
    store.value()->set("language", "de");
    ASSERT_TRUE(store.value()->save().ok());

    // Setting an existing key keeps its place, so language stays second; the store adds the
    // indentation and the final newline.
    EXPECT_EQ(folder.read("settings.json"),
              "{\n  \"analyticsConsent\": \"denied\",\n  \"language\": \"de\"\n}\n");
    // The link still leads to the old content, so save put a new file under the name instead of
    // writing into the old one.
    EXPECT_EQ(folder.read("old.json"), R"({"analyticsConsent":"denied","language":"en"})");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

TEST(Store, AFailedSaveLeavesTheFileAsItWas) {
    TempFolder folder;
    folder.write("data", "a file where the data folder should be");
    Store inside_a_file(folder / "data" / "settings.json");
    inside_a_file.set("language", "de");
    EXPECT_EQ(inside_a_file.save().error(), "Not a directory (os error 20)");

    // A folder in the file's place cannot be replaced by the rename either.
    std::filesystem::create_directories(folder / "busy.json" / "child");
    Store over_a_folder(folder / "busy.json");
    EXPECT_FALSE(over_a_folder.save().ok());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "busy.json" / "child"));
    // The two entries are data and busy.json; a temporary file left by the failed save would make
    // three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(Store, OperationsOnTheEntries) {
    // The operations below work on the entries in memory, so a folder that does not exist is no
    // obstacle.
    Store store("/nonexistent/never-written.json");
    store.set("b", 1);
    store.set("a", Json::array({"x"}));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(store.values(), (std::vector<Json>{1, Json::array({"x"})}));
    EXPECT_EQ(store.entries().front(), (std::pair<std::string, Json>{"b", 1}));
    EXPECT_TRUE(store.has("a"));
    EXPECT_TRUE(store.remove("a"));
    EXPECT_FALSE(store.remove("a"));
    EXPECT_EQ(store.get("a"), std::nullopt);
    store.clear();
    EXPECT_EQ(store.length(), 0u);
}

TEST(Store, ConditionalInsertAndRemoveLeaveAnotherValueAlone) {
    Store store("/nonexistent/never-written.json");
    EXPECT_TRUE(store.insert_if_absent("language", "de"));
    EXPECT_FALSE(store.insert_if_absent("language", "fr"));
    EXPECT_EQ(store.get("language"), Json("de"));

    store.set("language", "fr");
    // The value is compared as well as the key, so a caller can take back its own de without
    // removing the fr that someone else has set since.
    EXPECT_FALSE(store.remove_if_holding("language", "de"));
    EXPECT_EQ(store.get("language"), Json("fr"));
    EXPECT_TRUE(store.remove_if_holding("language", "fr"));
    EXPECT_FALSE(store.remove_if_holding("language", "fr"));
    EXPECT_FALSE(store.has("language"));
}

// An array text that opens `depth` levels.
std::string nested_array(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Read as it stood, such a file stopped the program at every start: the library copies and
// prints values recursively, on the main thread.
TEST(Store, AFileNestingDeeperThanASettingMayReadsAsEmpty) {
    TempFolder folder;
    // The depth is counted from the member's value: kept may use the full limit although the
    // file's own object adds one more level around it. Brackets inside a text open no level, which
    // the last case shows.
    const struct {
        const char* label;
        std::string kept;
        bool read;
    } cases[] = {
        {"at the limit", nested_array(kMaxSettingNesting), true},
        {"one level deeper", nested_array(kMaxSettingNesting + 1), false},
        {"200,000 levels", nested_array(200'000), false},
        {"200,000 brackets inside a text", '"' + nested_array(200'000) + '"', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text = R"({"language":"de","kept":)" + c.kept + "}";
        const auto file = folder.write("settings.json", text);
        auto store = Store::load(file);
        ASSERT_TRUE(store.ok());
        // One value that is too deep empties the whole store, language included, so the length is
        // 0 and not 1.
        EXPECT_EQ(store.value()->length(), c.read ? 2u : 0u);
        if (c.read) {
            EXPECT_EQ(store.value()->get("kept"), Json::parse(c.kept));
            EXPECT_EQ(store.value()->values().size(), 2u);
        }

        // A reload reads the same file the same way.
        Store reloaded(file);
        // This value exists in memory alone. After the reload language is present just when the
        // file could be read, which shows that too deep a file clears the old entries instead of
        // leaving them.
        reloaded.set("language", "fr");
        ASSERT_TRUE(reloaded.reload().ok());
        EXPECT_EQ(reloaded.has("language"), c.read);
    }
}

// Indenting every level made each save of a deeply nested member grow with the square of its
// depth; only the first levels are indented now.
TEST(Store, ASaveStaysASmallMultipleOfWhatItHoldsAndReadsBack) {
    // The starting object is the first level and the loop adds the limit minus one more; with a
    // limit of 3 the result would be {"level":{"level":{}}}.
    Json deep_objects = Json::object();
    for (int level = 1; level < kMaxSettingNesting; ++level) {
        deep_objects = Json({{"level", std::move(deep_objects)}});
    }
    Json recent = Json::array();
    for (int i = 0; i < 10; ++i) {
        recent.push_back({{"path", "/home/rider/tracks/ride-" + std::to_string(i) + ".gpx"},
                          {"name", "ride-" + std::to_string(i)},
                          {"lastOpened", "2024-05-01T10:00:00.000Z"}});
    }
    const struct {
        const char* label;
        Json value;
    } cases[] = {
        {"arrays at the limit", Json::parse(nested_array(kMaxSettingNesting))},
        {"objects at the limit", deep_objects},
        {"the recent files", recent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        Store store(folder / "settings.json");
        store.set("language", "de");
        store.set("kept", c.value);
        ASSERT_TRUE(store.save().ok());

        const std::string saved = folder.read("settings.json");
        const std::string compact = Json({{"language", "de"}, {"kept", c.value}}).dump();
        // With two spaces per level on each line, 100 nested arrays would gain close to 20,000
        // spaces on top of their 200 brackets, far beyond twice the compact size.
        EXPECT_LE(saved.size(), 2 * compact.size()) << saved;
        auto loaded = Store::load(folder / "settings.json");
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.value()->get("kept"), c.value);
    }
}

TEST(Store, SaveIndentsTheFirstLevelsAndWritesDeeperValuesOnOneLine) {
    TempFolder folder;
    Store store(folder / "recent-files.json");
    store.set("recent", Json::parse(R"([{"path":"/t/a.gpx","name":"a"}])"));
    // Counting the file's object as the first level, c is the fourth and the last whose members
    // get lines of their own; the values of d and f stay on one line. Empty containers stay closed
    // up, as g shows.
    store.set("kept", Json::parse(R"({"b":{"c":{"d":[1,{"e":2}],"f":[]}},"g":{}})"));
    ASSERT_TRUE(store.save().ok());
    EXPECT_EQ(folder.read("recent-files.json"),
              "{\n"
              "  \"recent\": [\n"
              "    {\n"
              "      \"path\": \"/t/a.gpx\",\n"
              "      \"name\": \"a\"\n"
              "    }\n"
              "  ],\n"
              "  \"kept\": {\n"
              "    \"b\": {\n"
              "      \"c\": {\n"
              "        \"d\": [1,{\"e\":2}],\n"
              "        \"f\": []\n"
              "      }\n"
              "    },\n"
              "    \"g\": {}\n"
              "  }\n"
              "}\n");
}

TEST(Store, ReloadReadsTheFileAgain) {
    TempFolder folder;
    auto store = Store::load(folder.write("s.json", R"({"a":1})"));
    store.value()->set("b", 2);
    folder.write("s.json", R"({"c":3})");
    ASSERT_TRUE(store.value()->reload().ok());
    // b was not saved and a is gone from the file; the reload replaces the entries instead of
    // merging them, so c alone is left.
    EXPECT_EQ(store.value()->keys(), std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace cobblestrand::storage
