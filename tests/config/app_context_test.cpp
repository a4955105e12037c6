/*
 * Checks the fixed settings the program starts with and the small helpers around them. Most
 * expectations on the context are literal values, so a change of version, window size or updater
 * address has to be made here too; the background colour is instead compared with the front end's
 * own sources. The updater key is unpacked down to its binary record, and the icon is sampled at a
 * few pixels rather than compared whole. The locale and directory helpers are driven with plain
 * values and do not depend on the machine's environment.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/locale_tag.h"
#include "config/user_directories.h"
#include "config/window_icon.h"

namespace cobblestrand::config {
namespace {

// Each character adds six bits, and a byte leaves as soon as eight are waiting. For "RWQ=", R (17)
// and W (22) make 12 bits, which give "E" and leave four; Q (16) makes ten, which give "d", and
// the last two bits are dropped. Any character outside the alphabet, a line break included, fails
// the test.
std::string base64_decode(std::string_view text) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const auto value = kAlphabet.find(c);
        EXPECT_NE(value, std::string_view::npos) << "not base64: " << c;
        // Bytes already written are never cleared: they move up and fall off the unsigned buffer,
        // and the mask below keeps them out of the next byte.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return out;
}

// The window shows the page's background until the page paints: the colour is the theme's, as
// the stylesheet and the entry page's own style give it.
TEST(AppContext, TheWindowBackgroundIsThePagesThemeBackground) {
    // The front end's sources are found relative to the fixtures folder, so the test needs the
    // source tree, not just the built program.
    const std::filesystem::path ui =
        std::filesystem::path(COBBLESTRAND_FIXTURES_DIR) / ".." / ".." / "ui";
    // A file that cannot be opened reads as empty text, so the searches below fail instead of
    // passing unnoticed.
    const auto text_of = [](const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string colour = build_app_context({}).window.background_colour;
    // The closing semicolon keeps a short colour from matching the start of a longer one, as
    // "#fff" would in "#ffffff". The spacing has to match as well.
    EXPECT_NE(text_of(ui / "src" / "styles" / "index.css").find("--background: " + colour + ";"),
              std::string::npos)
        << colour;
    EXPECT_NE(text_of(ui / "index.html").find("background-color: " + colour + ";"),
              std::string::npos)
        << colour;
}

TEST(AppContext, CarriesTheIdentityTheWindowAndTheUpdaterSettings) {
    const AppContext context = build_app_context({});
    EXPECT_EQ(context.product_name, "Cobblestrand");
    EXPECT_EQ(context.version, "1.1.1");
    // The outer parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(context.package.version, (SemanticVersion{1, 1, 1}));
    EXPECT_EQ(context.package.package_name, "cobblestrand-desktop");
    EXPECT_EQ(context.window.label, "main");
    EXPECT_EQ(context.window.start_address, "index.html");
    EXPECT_EQ(context.window.title, "Cobblestrand");
    EXPECT_EQ((std::array{context.window.width, context.window.height, context.window.min_width,
                          context.window.min_height}),
              (std::array{1200, 800, 800, 600}));
    EXPECT_TRUE(context.window.file_drop);
    // Compares addresses: the context has to point at the one shared list, not at an equal copy.
    EXPECT_EQ(context.access_list, &built_in_access_list());

    const std::string& agent = context.window.user_agent;
    EXPECT_TRUE(agent.starts_with("Cobblestrand/1.1.1 (+https://")) << agent;
    EXPECT_TRUE(agent.ends_with("/privacy/#contact)")) << agent;

    ASSERT_EQ(context.updater.endpoints.size(), 1u);
    EXPECT_TRUE(context.updater.endpoints[0].starts_with("https://"));
    EXPECT_TRUE(context.updater.endpoints[0].ends_with("/latest-windows-linux.json"));
}

// The setting is base64 around a whole key file, whose second line is base64 again, hence the two
// decoding steps.
TEST(AppContext, UpdaterKeyIsAMinisignPublicKeyFile) {
    const std::string key_file = base64_decode(build_app_context({}).updater.pubkey);
    const std::size_t first_line_end = key_file.find('\n');
    ASSERT_NE(first_line_end, std::string::npos);
    EXPECT_TRUE(key_file.starts_with("untrusted comment: minisign public key")) << key_file;
    ASSERT_TRUE(key_file.ends_with("\n"));
    // Takes the second line without its final newline, which base64_decode would reject. With the
    // first newline at 10 and a size of 30, it reads 18 characters, from 11 to 28.
    const std::string record =
        base64_decode(key_file.substr(first_line_end + 1, key_file.size() - first_line_end - 2));
    // The 42 bytes are 2 + 8 + 32, in the order given here.
    ASSERT_EQ(record.size(), 42u);  // algorithm tag, key id, Ed25519 key
    EXPECT_EQ(record.substr(0, 2), "Ed");
}

// The icon is 32 by 32 pixels of four bytes, 4096 in all, row by row, with alpha as the fourth
// byte. Pixel (16, 16) therefore starts at byte 2112.
TEST(WindowIcon, IsARoundedSquareDarkAtTheLeftAndLightAtTheRight) {
    const std::vector<std::uint8_t> icon = default_window_icon();
    ASSERT_EQ(icon.size(), 4096u);
    const auto pixel = [&](int x, int y) {
        return &icon[static_cast<std::size_t>((y * 32 + x) * 4)];
    };
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
        EXPECT_EQ(pixel(x, y)[3], 0) << "corner " << x << "," << y;
    }
    EXPECT_EQ(pixel(16, 16)[3], 255);
    const std::uint8_t* navy = pixel(6, 26);
    // The three channels add up to at most 765, so below 150 is dark and above 650 is nearly
    // white. The bounds leave room for small changes of shade.
    EXPECT_LT(navy[0] + navy[1] + navy[2], 150);
    const std::uint8_t* paper = pixel(26, 26);
    EXPECT_GT(paper[0] + paper[1] + paper[2], 650);
    const std::uint8_t* border = pixel(16, 0);
    EXPECT_GT(border[1], border[0] + 80);  // teal green
}

// The encoding and the modifier are cut off and the underscore becomes a hyphen. "C" and "POSIX"
// name no language, and a name that already has a hyphen is refused, not passed through.
TEST(LocaleTag, ConvertsLocaleNames) {
    const struct {
        std::string_view name;
        std::optional<std::string> tag;
    } cases[] = {
        {"de_DE.UTF-8", "de-DE"},  {"de_AT", "de-AT"},      {"fr", "fr"},
        {"sr_RS@latin", "sr-RS"},  {"pt_BR.utf8", "pt-BR"}, {"C", std::nullopt},
        {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt}, {"", std::nullopt},
        {"de-DE", std::nullopt},   {"_DE", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(language_tag_from_locale_name(c.name), c.tag) << c.name;
    }
}

// A relative XDG path is ignored as if it were unset. Without a home folder to fall back on, the
// result is an error, not a guessed path.
TEST(UserDirectories, FollowXdgWhenAbsoluteElseHome) {
    const std::string id = "org.cobblestrand.desktop";
    EXPECT_EQ(app_data_directory({"/xdg/data", std::nullopt, "/home/u"}, id).value(),
              "/xdg/data/" + id);
    EXPECT_EQ(app_data_directory({"relative/data", std::nullopt, "/home/u"}, id).value(),
              "/home/u/.local/share/" + id);
    EXPECT_EQ(app_cache_directory({std::nullopt, std::nullopt, "/home/u"}, id).value(),
              "/home/u/.cache/" + id);
    EXPECT_FALSE(app_data_directory({std::nullopt, std::nullopt, std::nullopt}, id).ok());
}

}  // namespace
}  // namespace cobblestrand::config
