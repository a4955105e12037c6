/*
 * Drives the settings import with real files in a scratch folder and checks both the answer and
 * what ends up on disk. A fixture test fills the picked folder with put, runs migrate_direct_data
 * through the nested platform, and reads the result back through stored or the registry. The
 * platform looks up the picked folder and the store opener in the fixture at call time, so a test
 * steers a run by changing those members beforehand. Below that, read_value is called directly for
 * limits on source files, and restore_missing runs on a lone Store.
 */
#include "storage/settings_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "test_support/temp_folder.h"

namespace cobblestrand::storage {
namespace {

using testing::TempFolder;
using Path = std::filesystem::path;

constexpr std::string_view kRecentEntry =
    R"({"path":"/rides/a.gpx","name":"A","lastOpened":"2025-05-01T10:00:00.000Z"})";

// Repeats one valid entry, so a list built here can break the rule by its length alone:
// recent_list(2) gives two equal entries with a comma between them, and recent_list(0) gives [].
std::string recent_list(int entries) {
    std::string list = "[";
    for (int i = 0; i < entries; ++i) {
        list.append(i == 0 ? "" : ",").append(kRecentEntry);
    }
    return list + "]";
}

// The picked folder ("old") and the program's data folder ("data") under one scratch folder.
class SettingsImport : public ::testing::Test {
  protected:
    class Platform final : public MigrationPlatform {
      public:
        explicit Platform(SettingsImport& test) : test_(test) {}
        Result<std::optional<Path>, std::string> pick_folder() override { return test_.choice; }
        Result<Path, std::string> app_data_directory() override { return test_.folder / "data"; }
        Result<std::shared_ptr<Store>, std::string> open_store(std::string_view name) override {
            return test_.open_store ? test_.open_store(name) : test_.registry.open(name);
        }

      private:
        SettingsImport& test_;
    };

    void put(std::string_view name, std::string_view content) {
        folder.write("old/" + std::string(name), content);
    }
    // Reads the file on disk instead of asking the store, so a value that was set but not saved
    // does not show up here.
    std::string stored(std::string_view name) { return folder.read("data/" + std::string(name)); }
    Result<std::optional<std::uint32_t>, std::string> migrate() {
        return migrate_direct_data(platform);
    }
    std::string failure() {
        auto result = migrate();
        return result.ok() ? "(no failure)" : result.error();
    }
    // Checks for the folder itself, so an import that merely created data before failing is caught
    // too. Tests that put files into data beforehand have to check single files instead.
    bool nothing_written() { return !std::filesystem::exists(folder / "data"); }

    // Declared before choice because members are initialised in this order and choice builds its
    // path from folder. The registry's function and the platform refer back to the fixture and use
    // it when called.
    TempFolder folder;
    Result<std::optional<Path>, std::string> choice = std::optional<Path>(folder / "old");
    StoreRegistry registry{[this]() -> Result<Path, std::string> { return folder / "data"; }};
    std::function<Result<std::shared_ptr<Store>, std::string>(std::string_view)> open_store;
    Platform platform{*this};
};

TEST_F(SettingsImport, CancellingThePickerAnswersNullAndWritesNothing) {
    put("settings.json", R"({"language":"de"})");
    choice = std::optional<Path>();
    auto result = migrate();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), std::nullopt);
    EXPECT_TRUE(nothing_written());
    EXPECT_EQ(migrate_direct_data_reply(platform), commands::Reply::value("null"));
}

TEST_F(SettingsImport, ImportsTheThreeValuesButNeverTheAnalyticsConsent) {
    put("settings.json", R"({"language":"de","analyticsConsent":"granted"})");
    put("onboarding.json", R"({"completed":true,"other":1})");
    put("recent-files.json",
        R"({"recent":[{"path":"/a.gpx","name":"A","lastOpened":"2025-01-01T00:00:00.000Z","pinned":true}]})");
    // The count is one per imported key, not per list entry or file member: language, completed
    // and recent make 3, while analyticsConsent, other and pinned are dropped.
    EXPECT_EQ(migrate_direct_data_reply(platform), commands::Reply::value("3"));
    EXPECT_EQ(Json::parse(stored("settings.json")), Json({{"language", "de"}}));
    EXPECT_EQ(Json::parse(stored("onboarding.json")), Json({{"completed", true}}));
    EXPECT_EQ(
        Json::parse(stored("recent-files.json")),
        Json::parse(
            R"({"recent":[{"path":"/a.gpx","name":"A","lastOpened":"2025-01-01T00:00:00.000Z"}]})"));
    // The page's open store sees the values at once: it is the same store.
    EXPECT_EQ(registry.open("settings.json").value()->get("language"), Json("de"));

    // The three keys now exist in the stores, so a second run succeeds with 0 instead of failing
    // as it does when the folder holds nothing to import.
    auto again = migrate();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), 0u);
}

TEST_F(SettingsImport, NothingToImportFails) {
    const std::string message = "No supported Cobblestrand settings found in the selected folder";
    std::filesystem::create_directories(folder / "old");
    EXPECT_EQ(failure(), message);
    put("settings.json", R"({"analyticsConsent":"granted"})");
    put("onboarding.json", "[true]");
    EXPECT_EQ(failure(), message);
    EXPECT_TRUE(nothing_written());
    EXPECT_EQ(migrate_direct_data_reply(platform),
              commands::Reply::error(error::AppError::io(message)));
}

TEST_F(SettingsImport, AValueThatBreaksItsRuleStopsTheWholeImport) {
    // Matching is exact, so DE is refused although de is valid, and a null counts as a present but
    // wrong value. Eleven entries are one over the limit, and an empty file is invalid JSON here
    // although a Store loads it as empty.
    const struct {
        std::string_view file;
        std::string content;
        std::string_view message;
    } cases[] = {
        {"settings.json", R"({"language":"it"})", "Invalid language in settings.json"},
        {"settings.json", R"({"language":"DE"})", "Invalid language in settings.json"},
        {"settings.json", R"({"language":null})", "Invalid language in settings.json"},
        {"onboarding.json", R"({"completed":"yes"})", "Invalid completed in onboarding.json"},
        {"recent-files.json", R"({"recent":)" + recent_list(11) + "}",
         "Invalid recent in recent-files.json"},
        {"recent-files.json", R"({"recent":[{"path":"/a","name":"A"}]})",
         "Invalid recent in recent-files.json"},
        {"recent-files.json", R"({"recent":[{"path":"/a","name":3,"lastOpened":"x"}]})",
         "Invalid recent in recent-files.json"},
        {"recent-files.json", R"({"recent":["/a.gpx"]})", "Invalid recent in recent-files.json"},
        {"recent-files.json", R"({"recent":{}})", "Invalid recent in recent-files.json"},
        {"onboarding.json", "{\"completed\":", "Invalid JSON in onboarding.json"},
        {"settings.json", "", "Invalid JSON in settings.json"},
    };
    // Each round starts from three valid files and replaces one, so two good values are at hand
    // when the third is refused. That nothing is written shows that the values are checked before
    // the first store is saved.
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder / "old");
        put("settings.json", R"({"language":"de"})");
        put("onboarding.json", R"({"completed":true})");
        put("recent-files.json", R"({"recent":[]})");
        put(c.file, c.content);
        EXPECT_EQ(failure(), c.message) << c.content;
        EXPECT_TRUE(nothing_written()) << c.content;
    }
}

TEST_F(SettingsImport, ListsOfUpToTenEntriesAndTheEmptyListAreValues) {
    put("recent-files.json", R"({"recent":)" + recent_list(10) + "}");
    auto ten = read_value(folder / "old", "recent-files.json", "recent");
    ASSERT_TRUE(ten.ok());
    EXPECT_EQ(ten.value()->size(), 10u);

    put("recent-files.json", R"({"recent":[]})");
    auto result = migrate();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value(), 1u);
    EXPECT_EQ(Json::parse(stored("recent-files.json")), Json({{"recent", Json::array()}}));
}

TEST_F(SettingsImport, SourceFilesMustBeRegularAndWithinTheSizeLimit) {
    const std::string message = "settings.json must be a regular JSON file smaller than 1 MiB";
    const Path target = folder.write("elsewhere/settings.json", R"({"language":"de"})");
    std::filesystem::create_directories(folder / "old");
    // The link's target is a valid small file, so the refusal comes from the link itself.
    std::filesystem::create_symlink(target, folder / "old" / "settings.json");
    EXPECT_EQ(failure(), message);

    std::filesystem::remove(folder / "old" / "settings.json");
    std::filesystem::create_directory(folder / "old" / "settings.json");
    EXPECT_EQ(failure(), message);

    std::filesystem::remove(folder / "old" / "settings.json");
    ASSERT_EQ(::mkfifo((folder / "old" / "settings.json").c_str(), 0600), 0);
    EXPECT_EQ(failure(), message);  // refused without opening it, so without hanging
    std::filesystem::remove(folder / "old" / "settings.json");

    // Exactly 1 MiB is accepted, one byte more is not.
    std::string padded = R"({"language":"de"})";
    // Trailing spaces are legal after a JSON value, so the text reaches the limit and still
    // parses. read_value stores nothing, which keeps the final nothing_written check meaningful.
    padded.resize(kMigrationFileLimit, ' ');
    put("settings.json", padded);
    EXPECT_EQ(read_value(folder / "old", "settings.json", "language").value(), Json("de"));
    put("settings.json", padded + " ");
    EXPECT_EQ(failure(), message);
    EXPECT_TRUE(nothing_written());
}

// Within the size limit a file may hold nearly a hundred thousand keys; reading it must not take
// time that grows with the square of their number (this one kept the import busy for seconds).
TEST_F(SettingsImport, AFileOfManyKeysIsReadAtOnce) {
    // An entry takes 6 bytes plus its digits, for example 7 for k0. The 90,000 of them come to
    // 540,000 + 438,890 = 978,890 bytes, under the limit of 1,048,576.
    std::string many = "{";
    for (int i = 0; i < 90'000; ++i) {
        many.append("\"k").append(std::to_string(i)).append("\":0,");
    }
    many.append(R"("recent":)").append(recent_list(1)).append(R"(,"language":"fr"})");
    ASSERT_LE(many.size(), kMigrationFileLimit);
    put("settings.json", many);
    EXPECT_EQ(read_value(folder / "old", "settings.json", "language").value(), Json("fr"));
    put("recent-files.json", many);
    const auto recent = read_value(folder / "old", "recent-files.json", "recent");
    ASSERT_TRUE(recent.ok());
    EXPECT_EQ(recent.value(), Json::parse(recent_list(1)));
}

TEST_F(SettingsImport, AFileLargerThanItsReportedSizeIsRefusedWhileRead) {
    // Files under /proc report a size of 0 but may hold far more: the read, not the look, finds
    // that the file is too large, as it would for a file that grew after the look.
    std::ifstream kallsyms("/proc/kallsyms", std::ios::binary);
    kallsyms.ignore(static_cast<std::streamsize>(kMigrationFileLimit + 1));
    // A file that cannot be opened leaves gcount at 0, so absence and shortness both end in the
    // skip.
    if (static_cast<std::uintmax_t>(kallsyms.gcount()) <= kMigrationFileLimit) {
        GTEST_SKIP() << "/proc/kallsyms is missing or not larger than 1 MiB here";
    }
    EXPECT_EQ(read_value("/proc", "kallsyms", "language").error(), "Migration file is too large");
}

TEST_F(SettingsImport, ExistingKeysAreKept) {
    folder.write("data/settings.json", R"({"language":"fr","analyticsConsent":"denied"})");
    put("settings.json", R"({"language":"de"})");
    put("onboarding.json", R"({"completed":false})");
    auto result = migrate();
    ASSERT_TRUE(result.ok());
    // Of the two offered keys just completed was absent, so the count is 1, and false is imported
    // like true. The exact text below matters: a save would have rewritten settings.json with
    // indentation, so equality shows that it was not saved.
    EXPECT_EQ(result.value(), 1u);
    EXPECT_EQ(stored("settings.json"), R"({"language":"fr","analyticsConsent":"denied"})");
    EXPECT_EQ(Json::parse(stored("onboarding.json")), Json({{"completed", false}}));
}

TEST_F(SettingsImport, ADamagedStoreFileStopsTheImportBeforeAnythingIsWritten) {
    folder.write("data/onboarding.json", "{damaged");
    put("settings.json", R"({"language":"de"})");  // nothing to import for onboarding.json
    EXPECT_EQ(failure(), "Existing onboarding.json is invalid; migration stopped");
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "settings.json"));

    folder.write("data/onboarding.json", "[]");
    EXPECT_EQ(failure(), "Existing onboarding.json is invalid; migration stopped");
    // Read as empty by the store, as damaged content is.
    const std::string too_deep(kMaxSettingNesting + 1, '[');
    // A store that reads as empty would replace the file at its next save and lose kept, so the
    // import has to stop here as well.
    folder.write("data/onboarding.json",
                 R"({"kept":)" + too_deep + std::string(too_deep.size(), ']') + "}");
    EXPECT_EQ(failure(), "Existing onboarding.json is invalid; migration stopped");
    std::filesystem::remove(folder / "data" / "onboarding.json");
    std::filesystem::create_directory(folder / "data" / "onboarding.json");
    EXPECT_EQ(failure(), "Is a directory (os error 21)");
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "settings.json"));
}

TEST_F(SettingsImport, AFailedSaveTakesTheKeyBackOutAndKeepsEarlierRows) {
    put("settings.json", R"({"language":"de"})");
    put("recent-files.json", R"({"recent":[]})");
    folder.write("blocked", "a file where a folder should be");
    // Its folder is a regular file, so set works in memory and save fails. Keeping the pointer
    // lets the test look into the same store after the import.
    const auto unsavable = std::make_shared<Store>(folder / "blocked" / "recent-files.json");
    open_store = [&](std::string_view name) -> Result<std::shared_ptr<Store>, std::string> {
        if (name == "recent-files.json") return unsavable;
        return registry.open(name);
    };
    EXPECT_EQ(failure(), "Not a directory (os error 20)");
    EXPECT_FALSE(unsavable->has("recent"));
    // settings.json is handled first and stays saved: a later failure undoes its own key, not the
    // earlier files.
    EXPECT_EQ(Json::parse(stored("settings.json")), Json({{"language", "de"}}));
}

TEST_F(SettingsImport, PlatformFailuresAreAnswered) {
    choice = fail(std::string("The chosen folder is not on this computer"));
    EXPECT_EQ(failure(), "The chosen folder is not on this computer");
    choice = std::optional<Path>(folder / "old");
    put("settings.json", R"({"language":"de"})");
    open_store = [](std::string_view) -> Result<std::shared_ptr<Store>, std::string> {
        return fail(std::string("store refused"));
    };
    EXPECT_EQ(failure(), "store refused");
}

TEST(RestoreMissing, WritesOnlyAbsentKeys) {
    TempFolder folder;
    Store store(folder / "s.json");
    store.set("language", "fr");
    EXPECT_FALSE(restore_missing(store, "language", "de").value());
    EXPECT_EQ(store.get("language"), Json("fr"));
    EXPECT_FALSE(std::filesystem::exists(folder / "s.json"));  // untouched: not even saved
    // A save writes the whole store, so language reaches the file too although it was set in
    // memory alone.
    EXPECT_TRUE(restore_missing(store, "completed", true).value());
    EXPECT_EQ(Json::parse(folder.read("s.json")), Json({{"language", "fr"}, {"completed", true}}));
}

TEST(RestoreMissing, AValueThePageSetsMeanwhileOutlivesAFailedSave) {
    TempFolder folder;
    folder.write("blocked", "a file where a folder should be");
    // The page sets the key a little later each round, so that across the rounds its set lands
    // before, during and after the import's set, failing save and rollback.
    for (int round = 0; round < 120; ++round) {
        Store store(folder / "blocked" / "settings.json");
        std::atomic<bool> ready = false;
        std::atomic<bool> go = false;
        std::thread page([&] {
            ready = true;
            while (!go) {
            }
            // The delay runs from 0 to 1,950 steps and each length comes up three times in 120
            // rounds; round 45, for example, spins 5 * 50 = 250 times.
            for (std::atomic<int> spin = 0; spin < (round % 40) * 50; ++spin) {
            }
            store.set("language", "fr");
        });
        while (!ready) {
        }
        go = true;
        (void)restore_missing(store, "language", "de");
        page.join();
        // Three orders are possible: the page sets fr first and the import leaves it; the page
        // sets it over de and the rollback, finding another value, leaves it; or the rollback runs
        // first and the page sets an absent key. fr stands in each.
        ASSERT_EQ(store.get("language"), Json("fr")) << "round " << round;
    }
}

}  // namespace
}  // namespace cobblestrand::storage
