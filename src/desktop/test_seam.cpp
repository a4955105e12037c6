/*
 * Stands between the shell and its real backends: requests for dialogs, addresses, files and big
 * answers come in here and are met with test data or passed on, while JSON arrays and counters
 * keep what a test wants to check. The test works on that same state through `answer_command`,
 * which offers a command to `handle_answers` first and to `handle` second. Dialog answers have to
 * be queued before the dialog is asked for, since an empty queue leads to the real one. Whatever
 * is held waits until its release command arrives.
 */
#include "desktop/test_seam.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <charconv>
#include <cstdlib>
#include <regex>
#include <utility>

#include "config/access_list.h"
#include "desktop/page_recovery.h"

namespace cobblestrand::desktop {
namespace {

std::string_view kind_name(shell::FileDialogRequest::Kind kind) {
    switch (kind) {
        case shell::FileDialogRequest::Kind::Save:
            return "save";
        case shell::FileDialogRequest::Kind::Folder:
            return "folder";
        // Open leaves the switch for the shared return below, which also gives the function a
        // result for a value outside the enumeration.
        case shell::FileDialogRequest::Kind::Open:
            break;
    }
    return "open";
}

std::optional<std::vector<std::string>> paths_of(const shell::Json& answer) {
    // Anything but an array means that nothing was chosen, while an empty array is a choice of
    // zero paths. An entry that is not a string keeps its place as an empty one: ["/a", 5] becomes
    // "/a" and "".
    if (!answer.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const shell::Json& path : answer) {
        paths.push_back(path.is_string() ? path.get<std::string>() : std::string());
    }
    return paths;
}

// A 256-pixel tile of one colour with a darker edge on the right and at the bottom, so that the
// map's tiles show as a grid.
std::string tile_png(guint8 red, guint8 green, guint8 blue) {
    constexpr int kSize = 256;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kSize, kSize);
    // Rows may be padded, so the start of a row is found with the stride and not with 256 * 3 =
    // 768 bytes.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The last column and the last row get 85 percent of the colour. The product is
            // computed as int, so it does not overflow a byte: 214 * 85 / 100 gives 181.
            const bool edge = x == kSize - 1 || y == kSize - 1;
            guchar* pixel = pixels + y * stride + x * 3;
            pixel[0] = edge ? static_cast<guchar>(red * 85 / 100) : red;
            pixel[1] = edge ? static_cast<guchar>(green * 85 / 100) : green;
            pixel[2] = edge ? static_cast<guchar>(blue * 85 / 100) : blue;
        }
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    // PNG data contains zero bytes, so the string is built with the explicit size. A failed save
    // gives an empty string.
    std::string png = saved ? std::string(buffer, size) : std::string();
    g_free(buffer);
    return png;
}

}  // namespace

std::optional<std::string> TestSeam::tile(std::string_view path) {
    // Compiled once and matched against the whole rest of the path: "terrain/a/3/4/5.png" fits,
    // "terrain/d/3/4/5.png" and "terrain/a/3/4/5.png2" do not.
    static const std::regex terrain(R"(terrain/[abc]/\d+/\d+/\d+\.png)");
    static const std::regex street(R"(street/\d+/\d+/\d+\.png)");
    if (!path.starts_with(kTilePath)) {
        return std::nullopt;
    }
    // Noted before the layer is checked, so requests for unknown layers show up in the list too.
    tile_requests_.push_back(std::string(path));
    const std::string layer(path.substr(kTilePath.size()));
    if (std::regex_match(layer, terrain)) {
        // Encoded on the first request for this layer; later requests copy the same bytes,
        // whatever their zoom and position.
        static const std::string png = tile_png(214, 226, 200);
        return png;
    }
    if (std::regex_match(layer, street)) {
        static const std::string png = tile_png(236, 234, 230);
        return png;
    }
    return std::nullopt;
}

void TestSeam::show(const shell::FileDialogRequest& request,
                    std::function<void(std::optional<std::vector<std::string>>)> done) {
    shell::Json filters = shell::Json::array();
    for (const shell::FileFilter& filter : request.filters) {
        filters.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    }
    // Recorded before the answer is picked, so dialogs that are held or go to the real backend are
    // listed as well. A missing title or path is written as null.
    requests_.push_back(
        {{"kind", kind_name(request.kind)},
         {"multiple", request.multiple},
         {"title", request.title ? shell::Json(*request.title) : shell::Json(nullptr)},
         {"defaultPath",
          request.default_path ? shell::Json(*request.default_path) : shell::Json(nullptr)},
         {"filters", filters},
         {"confirmsOverwrite", request.kind == shell::FileDialogRequest::Kind::Save}});
    if (answers_.empty()) {
        real_dialogs_.show(request, std::move(done));
        return;
    }
    shell::Json answer = std::move(answers_.front());
    answers_.pop_front();
    // There is room for one open dialog: `held_` keeps a single callback, so a test releases it
    // before the next "hold" is reached.
    if (answer == "hold") {
        held_ = std::move(done);
        return;
    }
    // A real dialog answers from a later turn of the event loop; so does the queue.
    auto* pending = new std::pair(std::move(done), paths_of(answer));
    // The pair must outlive this call, so it is on the heap and belongs to the event source. The
    // callback runs once, and the destroy function frees the pair when the source is removed, even
    // if it was never dispatched.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* answered = static_cast<decltype(pending)>(data);
            answered->first(std::move(answered->second));
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<decltype(pending)>(data); });
}

Result<void, std::string> TestSeam::open_url(const std::string& url) {
    opened_.push_back({{"url", url}});
    return {};
}

void TestSeam::record_context_menu(const std::vector<std::string>& items) {
    context_menus_.push_back(items);
}

void TestSeam::record_page_away(const PageAwayText& text) {
    page_away_texts_.push_back({text.headline, text.detail});
}

std::chrono::milliseconds TestSeam::restart_pause_base() {
    const char* variable = std::getenv("COBBLESTRAND_TEST_PAGE_RESTART_PAUSE_MS");
    const std::string_view text(variable != nullptr ? variable : "");
    long milliseconds = 0;
    // The whole text has to be a positive number: "250" gives 250 ms, while "250ms", "0", "-5", an
    // empty text and a value too large for long fall back to the default.
    if (const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), milliseconds);
        error == std::errc() && end == text.data() + text.size() && milliseconds > 0) {
        return std::chrono::milliseconds(milliseconds);
    }
    return kRestartPauseBase;
}

void TestSeam::reveal(const std::vector<std::string>& paths, shell::OpenerBackend::Done done) {
    opened_.push_back({{"reveal", paths}});
    // Reports success before `reveal` returns, unlike a queued dialog answer, which comes from a
    // later turn.
    done({});
}

std::optional<config::ServedFile> TestSeam::file(std::string_view path) {
    if (!path.starts_with(kTilePath)) {
        return real_files_.file(path);
    }
    // A path under the prefix never reaches the real files: an unknown layer gives nothing.
    auto png = tile(path);
    return png ? std::optional<config::ServedFile>(
                     config::ServedFile{std::string(path), std::move(*png), "image/png"})
               : std::nullopt;
}

void TestSeam::send(BigAnswer answer, AnswerHandOver::Done done) {
    // A held answer is neither passed on nor counted as delivered or refused until it is released.
    if (hold_hand_overs_) {
        held_hand_overs_.push_back({std::move(answer), std::move(done)});
        return;
    }
    // The callback shares ownership of the counters, so it can still count after the seam is gone.
    // It counts before calling `done`, and looks at the kind before the answer is moved away.
    real_hand_over_.send(std::move(answer), [counts = hand_over_counts_, done = std::move(done)](
                                                bool delivered, BigAnswer answer) {
        ++(delivered ? counts->delivered : counts->refused);
        if (delivered && answer.value.kind == commands::ReplyKind::PointColumns) {
            ++counts->columns;
        }
        done(delivered, std::move(answer));
    });
}

bool TestSeam::answer_command(std::string_view command, std::string_view arguments_json,
                              FileDrop& drop, BigAnswers& big_answers,
                              commands::ReplyHandle& reply) {
    if (!command.starts_with("test_seam:")) {
        return false;
    }
    const shell::Json arguments = shell::Json::parse(arguments_json, nullptr, false);
    // The second handler is tried only when the first does not know the command. A handler that
    // returns true has already replied, so the refusal is sent only when both return false.
    if (!handle_answers(command, arguments, big_answers, reply) &&
        !handle(command, arguments, drop, reply)) {
        reply(commands::Reply::refusal(config::not_found_text(command)));
    }
    return true;
}

bool TestSeam::handle_answers(std::string_view command, const shell::Json& arguments,
                              BigAnswers& big_answers, commands::ReplyHandle& reply) {
    if (command == "test_seam:answers_by_extension") {
        const auto enabled = arguments.find("enabled");
        const auto from = arguments.find("columns_from_points");
        // Only a literal false switches the extension off; a missing value or null leaves it
        // allowed. A threshold that is negative, fractional or not a number is passed as no
        // threshold.
        big_answers.allow_extension(enabled == arguments.end() || *enabled != false,
                                    from != arguments.end() && from->is_number_unsigned()
                                        ? std::optional(from->get<std::size_t>())
                                        : std::nullopt);
    } else if (command == "test_seam:hold_answer_hand_overs") {
        hold_hand_overs_ = true;
    } else if (command == "test_seam:release_answer_hand_overs") {
        // Cleared first, or `send` would put every answer straight back on hold. The exchange
        // empties the member before the loop, so a callback that adds held answers does not
        // disturb the iteration.
        hold_hand_overs_ = false;
        for (HeldHandOver& held : std::exchange(held_hand_overs_, {})) {
            send(std::move(held.answer), std::move(held.done));
        }
    } else if (command == "test_seam:answer_hand_overs") {
        reply(shell::value_reply({{"held", held_hand_overs_.size()},
                                  {"delivered", hand_over_counts_->delivered},
                                  {"refused", hand_over_counts_->refused},
                                  {"columns", hand_over_counts_->columns}}));
        return true;
    } else {
        return false;
    }
    // Shared by the commands that only change state; the one that returns data has replied and
    // left above.
    reply(shell::value_reply(nullptr));
    return true;
}

bool TestSeam::handle(std::string_view command, const shell::Json& arguments, FileDrop& drop,
                      commands::ReplyHandle& reply) {
    if (command == "test_seam:queue_dialog_answers") {
        for (const shell::Json& answer : arguments.value("answers", shell::Json::array())) {
            answers_.push_back(answer);
        }
    } else if (command == "test_seam:release_dialog") {
        if (held_) {
            // Taken out and cleared before the call, because the callback may ask for another
            // dialog that is held in turn. With no dialog held, the command changes nothing and
            // still gets its null reply.
            auto done = std::move(held_);
            held_ = nullptr;
            done(paths_of(arguments.value("answer", shell::Json(nullptr))));
        }
    } else if (command == "test_seam:dialog_requests") {
        reply(shell::value_reply(requests_));
        return true;
    } else if (command == "test_seam:opened") {
        reply(shell::value_reply(opened_));
        return true;
    } else if (command == "test_seam:tile_requests") {
        reply(shell::value_reply(tile_requests_));
        return true;
    } else if (command == "test_seam:context_menus") {
        reply(shell::value_reply(context_menus_));
        return true;
    } else if (command == "test_seam:page_away_texts") {
        reply(shell::value_reply(page_away_texts_));
        return true;
    } else if (command == "test_seam:drop_files") {
        std::vector<std::string> paths;
        for (const shell::Json& path : arguments.value("paths", shell::Json::array())) {
            // Entries that are not strings are skipped here, whereas `paths_of` keeps them as
            // empty paths.
            if (path.is_string()) paths.push_back(path.get<std::string>());
        }
        // Follows the order of a real drag, with a different position at each step so that a test
        // can tell them apart.
        drop.enter(paths, 10, 20);
        drop.over(11, 21);
        drop.drop(paths, 12, 22);
    } else {
        return false;
    }
    reply(shell::value_reply(nullptr));
    return true;
}

}  // namespace cobblestrand::desktop
