// The window, the embedded page and what the page may reach.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "workspace_fixture.h"
#include "x_display.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

// Gives the paths in the order of the list, one for each line, with blank lines dropped. A list
// that cannot be opened gives an empty vector rather than an error; the caller's check that a lazy
// module was found then stops the test.
std::vector<std::string> embedded_paths() {
    std::ifstream list(COBBLESTRAND_EMBEDDED_LIST);
    std::vector<std::string> paths;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) paths.push_back(line);
    }
    return paths;
}

TEST_F(Program, ShowsTheEmbeddedPageAndLoadsALazyChunk) {
    EXPECT_EQ(session->execute("return location.origin + location.pathname;"),
              "cobblestrand://localhost/index.html");
    // The 20 characters run up to and including the opening bracket, so the version is compared
    // whole: 1.1.10 would put a 0 where the space is expected. What stands inside the brackets is
    // left open.
    EXPECT_EQ(session->execute("return navigator.userAgent;").get<std::string>().substr(0, 20),
              "Cobblestrand/1.1.1 (");

    // A module that the entry page does not load itself, fetched on demand like the front end's
    // updater client.
    const std::string entry =
        session->execute("return " + query(document::kEntryModuleScript) + ".getAttribute('src');");
    std::string lazy;
    for (const std::string& path : embedded_paths()) {
        // The analytics library only when nothing else is loaded on demand.
        if (path.ends_with(".js") && path != entry &&
            (lazy.empty() || lazy.find("posthog") != std::string::npos)) {
            lazy = path;
        }
    }
    ASSERT_FALSE(lazy.empty()) << "no lazily loaded module is embedded";
    // A module namespace has the type "object". A failed import also calls done, with its reason,
    // so the comparison shows why it failed instead of running into a script timeout.
    EXPECT_EQ(session->execute_async(R"JS(
        const [path, done] = arguments;
        import(path).then((module) => done(typeof module), (failure) => done('failed: ' + failure));
    )JS",
                                     Json::array({lazy})),
              "object");

    // Each file with its kind's type; an address that names no file answers the entry page.
    const Json answers = session->execute_async(R"JS(
        const [entry, done] = arguments;
        const describe = async (path) => {
          const response = await fetch(path);
          return { status: response.status, type: response.headers.get('Content-Type'),
                   entryPage: (await response.text()).includes('<html') };
        };
        Promise.all([describe(entry), describe('/settings'), describe('/')]).then(done, (f) => done(String(f)));
    )JS",
                                                Json::array({entry}));
    // Promise.all keeps the order of its input whichever fetch ends first: 0 is the entry module,
    // 1 is /settings, 2 is the root.
    EXPECT_EQ(answers[0]["type"], "text/javascript");
    // The type must match exactly, so a charset parameter after text/html would fail here.
    EXPECT_EQ(answers[1], (Json{{"status", 200}, {"type", "text/html"}, {"entryPage", true}}));
    EXPECT_EQ(answers[2]["entryPage"], true);
}

TEST_F(Program, OpensAt1200By800AndStaysAtLeast800By600) {
    EXPECT_EQ(session->execute("return [window.innerWidth, window.innerHeight];"),
              Json::array({1200, 800}));
    // Below the minimum in both directions, so each limit is put to the test. The pause that
    // follows gives the resize time to reach the page before it is measured.
    session->set_window_size(500, 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Json size = session->execute("return [window.innerWidth, window.innerHeight];");
    // Lower bounds, not exact sizes: a window that ignored the request and stayed at 1200 by 800
    // passes as well.
    EXPECT_GE(size[0].get<int>(), 800);
    EXPECT_GE(size[1].get<int>(), 600);
}

TEST_F(Program, TakesAScreenshotOfTheWindow) {
    // Two animation frames: the page has been painted at least once.
    session->execute_async(
        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => "
        "done(true)));");
    // The frame callbacks run before their own frame is painted, so the pixels need a moment more
    // to reach the X server.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto shot = XDisplay(harness.display()).capture_program_window();
    // Must stop the test here, as the image is dereferenced below.
    ASSERT_TRUE(shot.has_value());
    const std::filesystem::path file =
        std::filesystem::path(COBBLESTRAND_E2E_ARTIFACTS) / "window.png";
    // The image is written and then read back, so the size and colour checks apply to the saved
    // artifact itself.
    save_png(*shot, file);

    GError* error = nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(file.c_str(), &error);
    ASSERT_NE(image, nullptr) << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(image), 1200);
    EXPECT_EQ(gdk_pixbuf_get_height(image), 800);
    // The page drew itself into the window: the most common colour is the page's own background
    // (an unpainted view is black), or the page shows more than a handful of colours.
    const Json background = session->execute(R"JS(
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 1;
        const context = canvas.getContext('2d');
        context.fillStyle = getComputedStyle(document.body).backgroundColor;
        context.fillRect(0, 0, 1, 1);
        return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
    )JS");
    std::map<std::uint32_t, int> colours;
    const guchar* pixels = gdk_pixbuf_get_pixels(image);
    // Rows may be padded at the end, so a row starts at y times the stride, not at y times width
    // times channels.
    const int stride = gdk_pixbuf_get_rowstride(image);
    const int channels = gdk_pixbuf_get_n_channels(image);
    // Every fourth pixel in both directions: 200 rows of 300 samples, 60,000 in all, enough to
    // find the dominant colour.
    for (int y = 0; y < 800; y += 4) {
        for (int x = 0; x < 1200; x += 4) {
            const guchar* p = pixels + y * stride + x * channels;
            // Packs red, green and blue into one key and leaves out an alpha channel: 255, 128, 0
            // becomes 0xff8000.
            ++colours[(std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]];
        }
    }
    // Compares the counts, not the colours. On a tie the lower colour value wins, as the map is
    // ordered by key and the first maximum is returned.
    const auto common =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    // Allows for small rounding differences in a channel: 250 against 253 passes, 250 against 254
    // does not.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    // The key has only 24 bits, so red needs no mask after the shift. The background was painted
    // onto a one-pixel canvas, which turns whatever notation the style uses into plain channel
    // numbers.
    const bool painted_background =
        near(static_cast<int>(common >> 16), background[0].get<int>()) &&
        near(static_cast<int>((common >> 8) & 0xff), background[1].get<int>()) &&
        near(static_cast<int>(common & 0xff), background[2].get<int>());
    EXPECT_TRUE(painted_background || colours.size() > 8)
        << "background " << background << ", " << colours.size() << " colours";
    // gdk_pixbuf_new_from_file hands its reference to the caller, and pixels points into the
    // image, so this comes after the last read.
    g_object_unref(image);
}

TEST_F(Program, KeepsThePageInTheWindowAndHandsOutsideLinksToTheOpener) {
    session->execute(R"JS(
        // Above the page's own layout, which fills the window, and the welcome card of a first start.
        document.body.insertAdjacentHTML('beforeend',
          '<div style="position: fixed; top: 0; left: 0; z-index: 100000; background: white; pointer-events: auto">' +
          '<a id="tab" href="https://example.org/new-tab" target="_blank">tab</a> ' +
          '<a id="same" href="https://example.org/same-window">same</a> ' +
          '<a id="ftp" href="ftp://example.org/file" target="_blank">ftp</a></div>');
    )JS");
    session->click("#tab");
    session->click("#same");
    session->click("#ftp");
    // Neither address comes from a click, so neither may move the page, open a window or appear in
    // the opener's list below.
    session->execute(
        "location.href = 'https://example.org/scripted'; "
        "window.open('https://example.org/popup');");
    // The unwanted effects need time to show as well; checked at once, the unchanged address and
    // window count would prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    EXPECT_EQ(session->execute("return location.href;"), "cobblestrand://localhost/index.html");
    EXPECT_EQ(session->window_count(), 1);
    // Only what the user clicked, within the opener's scope, reached the desktop.
    EXPECT_EQ(invoke("test_seam:opened"),
              value(Json::array({{{"url", "https://example.org/new-tab"}},
                                 {{"url", "https://example.org/same-window"}}})));
    // Asks the opener directly, without a link, so the refusal is seen to hold for the command
    // too.
    EXPECT_EQ(invoke("plugin:opener|open_url", {{"url", "ftp://example.org/file"}}),
              refused("Not allowed to open url ftp://example.org/file"));
}

TEST_F(Program, OtherFramesCannotReachTheBridge) {
    session->execute(R"JS(
        const frame = document.createElement('iframe');
        frame.id = 'foreign';
        frame.setAttribute('sandbox', 'allow-scripts');
        frame.srcdoc = '<p>foreign</p>';
        document.body.appendChild(frame);
    )JS");
    // A srcdoc frame loads asynchronously; its own document has to be in place before the driver
    // enters it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session->switch_to_frame(0);
    EXPECT_EQ(session->execute("return typeof window.__COBBLESTRAND_BRIDGE__;"), "undefined");
    // Without allow-same-origin the sandbox gives the frame an opaque origin, so reading a
    // property of the parent throws and the catch answers.
    EXPECT_EQ(session->execute("try { return typeof parent.__COBBLESTRAND_BRIDGE__; } catch (e) { "
                               "return 'blocked'; }"),
              "blocked");
    // Tells three outcomes apart: no handler at all, a call that is refused and a call that is
    // answered. Only the first passes, so a refusal would not be enough.
    const Json direct = session->execute_async(R"JS(
        const done = arguments[0];
        const handlers = window.webkit && window.webkit.messageHandlers;
        if (!handlers || !handlers.cobblestrand) { done('no handler'); return; }
        handlers.cobblestrand.postMessage(JSON.stringify({ token: '0'.repeat(32), cmd: 'self_updates_enabled', args: {} }))
          .then((answer) => done('answered ' + answer), () => done('refused'));
    )JS");
    EXPECT_EQ(direct, "no handler");
    // Scripts run in the frame the driver is in, so the bridge call below needs the top frame
    // again.
    session->switch_to_parent_frame();
    EXPECT_EQ(invoke("self_updates_enabled"), value(true));
}

// A right click offers nothing that would load the page again or elsewhere (reload, back, open
// link), which would start the program's page over; a text field keeps cut, copy and paste.
// (The welcome card of a first start would hold every click of the page.)
TEST_F(Workspace, TheContextMenuHasNoNavigationAndTextFieldsKeepTheirEditing) {
    session->execute(R"JS(
        document.body.insertAdjacentHTML('beforeend',
          '<div style="position: fixed; top: 200px; left: 200px; z-index: 100000; background: #000">' +
          '<input id="field" value="some text" style="width: 200px"> ' +
          '<a id="link" href="/index.html">a link</a></div>');
        const field = document.getElementById('field');
        field.focus();
        field.select();
    )JS");
    // A real right click through the X server: the driver's clicks open no menu.
    const XDisplay screen(harness.display());
    // Aims 10 pixels in from the left edge and at half the height: a box at left 200, top 200 and
    // 20 high is clicked at (210, 210). Button 3 is the right button in X.
    const auto right_click = [&](std::string_view selector) {
        const Json box = session->execute(
            "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
            " return [Math.round(r.left + 10), Math.round(r.top + r.height / 2)];",
            Json::array({selector}));
        screen.click_in_program_window(box[0].get<int>(), box[1].get<int>(), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    // The order matters: the editing check below takes the first menu to be the text field's.
    right_click("#field");
    right_click("#link");
    right_click(document::kRoot);
    Json menus;
    // Polls for up to 100 rounds of 50 milliseconds, about five seconds. The assignment inside the
    // condition keeps the latest list for the checks.
    for (int attempt = 0;
         attempt < 100 && (menus = invoke("test_seam:context_menus")["value"]).size() < 3;
         ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Exactly one menu for each click; a shorter list would make the checks below pass over a menu
    // that never came.
    ASSERT_EQ(menus.size(), 3u) << menus;
    const std::vector<std::string> navigation = {"go-back",
                                                 "go-forward",
                                                 "stop",
                                                 "reload",
                                                 "open-link",
                                                 "open-link-in-new-window",
                                                 "open-frame-in-new-window"};
    for (const Json& menu : menus) {
        for (const std::string& item : navigation) {
            EXPECT_EQ(std::find(menu.begin(), menu.end(), item), menu.end())
                << item << " in " << menu;
        }
    }
    for (const std::string item : {"cut", "copy", "paste"}) {
        EXPECT_NE(std::find(menus[0].begin(), menus[0].end(), item), menus[0].end())
            << item << " missing in " << menus[0];
    }
    EXPECT_EQ(session->execute("return location.href;"), "cobblestrand://localhost/index.html");
}

// The token is what tells the shell that a call comes from the bridge of the top frame; a page
// script that replaced a built-in after the bridge was set up must not be handed it.
TEST_F(Program, ABridgeCallHandsTheTokenToNothingThePageReplaced) {
    // The wrappers go in after the bridge is set up, note their receiver and arguments, then run
    // the original so the page keeps working. The toJSON on Object.prototype would be handed any
    // plain object that JSON.stringify visits; it is deleted before done so that it does not touch
    // the script's own result. The replaced postMessage rejects, so a bridge that looked it up at
    // call time would fail.
    const Json seen = session->execute_async(R"JS(
        const done = arguments[0];
        const seen = [];
        // A text as it is, anything else by its keys: a message object would show "token".
        const note = (...values) => {
          for (const v of values) seen.push(typeof v === 'string' ? v : Object.keys(Object(v)).join(','));
        };
        const replace = (owner, name) => {
          const original = owner[name];
          owner[name] = function (...args) { note(this, ...args); return Reflect.apply(original, this, args); };
        };
        replace(JSON, 'stringify');
        replace(JSON, 'parse');
        replace(String.prototype, 'slice');
        replace(String.prototype, 'charAt');
        replace(Map.prototype, 'set');
        replace(Map.prototype, 'get');
        replace(Promise.prototype, 'then');
        replace(TextDecoder.prototype, 'decode');
        replace(Function.prototype, 'bind');
        Object.defineProperty(Object.prototype, 'toJSON', {
          configurable: true, value() { note(this); return this; } });
        window.webkit.messageHandlers.cobblestrand.postMessage = function (text) { note(text); return Promise.reject('replaced'); };
        window.__COBBLESTRAND_BRIDGE__.invoke('self_updates_enabled', { probe: [1, 2] }).then(
          (value) => { delete Object.prototype.toJSON; done({ value, seen }); },
          (failure) => { delete Object.prototype.toJSON; done({ failure: String(failure), seen }); });
    )JS");
    // A failed call returns no "value" key; the null default then fails the comparison and prints
    // what was seen.
    EXPECT_EQ(seen.value("value", Json()), true) << seen;
    // Each entry is a string: an object with token, cmd and args is noted as "token,cmd,args", and
    // a serialised message would hold the same word.
    for (const Json& text : seen["seen"]) {
        EXPECT_EQ(text.get<std::string>().find("token"), std::string::npos) << text;
    }
}

// A frame of the program's own origin that the page makes finds no message handler of its own,
// and cannot put one back; the top frame's bridge still works.
TEST_F(Program, AFrameOfTheSameOriginFindsNoMessageHandler) {
    // A frame without a src has a window at once and shares the page's origin, so the script can
    // look inside without waiting. The eval runs as the frame's own code; its error is swallowed
    // because only the state afterwards counts.
    const Json reach = session->execute(R"JS(
        const frame = document.createElement('iframe');
        document.body.appendChild(frame);
        const inner = frame.contentWindow;
        const result = { handlers: typeof inner.webkit.messageHandlers, bridge: typeof inner.__COBBLESTRAND_BRIDGE__ };
        try {
          inner.eval("delete window.webkit.messageHandlers; " +
                     "Object.defineProperty(window.webkit, 'messageHandlers', { get() { return 1; } });");
        } catch (e) {}
        result.afterTrying = typeof inner.webkit.messageHandlers;
        return result;
    )JS");
    // Had the redefinition worked, afterTrying would be "number", the type of the 1 its getter
    // returns.
    EXPECT_EQ(
        reach,
        (Json{{"handlers", "undefined"}, {"bridge", "undefined"}, {"afterTrying", "undefined"}}));
    EXPECT_EQ(invoke("self_updates_enabled"), value(true));
}

}  // namespace
}  // namespace cobblestrand::e2e
