// The metadata panel of a real ride as a user meets it: renaming, the activity type, the start
// time and the description, each edited in place and undoable, the timestamp shift, and the
// edited track exported and read back.
#include <regex>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kLakeRide = real_file("gpx/cerknicko-jezero.gpx");

constexpr std::string_view kEnterKey = "\xEE\x80\x87";  // U+E007
constexpr std::string_view kTabKey = "\xEE\x80\x84";    // U+E004
constexpr std::string_view kRightKey = "\xEE\x80\x94";  // U+E014

class MetadataFlow : public Workspace {
  protected:
    void SetUp() override {
        Workspace::SetUp();
        queue_dialog_answers(Json::array({Json::array({kLakeRide})}));
        click_button("Import GPX or FIT Files");
        shown_stats();
    }
    std::string wait_for_title(std::string_view expected) const {
        return wait_for(query(workspace::kTrackTitle) + "?.innerText === " + quoted(expected) +
                            " && " + quoted(expected),
                        "the title " + std::string(expected));
    }
    void open_panel() const {
        if (panel_open()) return;
        session->click(metadata_panel::kOpener);
        wait_at_rest(query(metadata_panel::kPanel), "the metadata panel");
    }
    bool panel_open() const {
        return session->execute("return !!" + query(metadata_panel::kPanel) + ";").get<bool>();
    }
    void close_panel() const {
        session->press_keys({std::string(kEscapeKey)});
        wait_for("!" + query(metadata_panel::kPanel), "the metadata panel closed");
    }
    std::string panel_text() const {
        return wait_for(query(metadata_panel::kPanel) + "?.innerText.trim()", "the metadata panel");
    }
    // The panel's editable row whose text starts with `text`.
    void click_row(std::string_view text) const {
        click_found("[..." + query_all(metadata_panel::kPanelButton) +
                        "].find((b) => "
                        "b.innerText.trim().startsWith(" +
                        quoted(text) + "))",
                    "the row " + std::string(text));
    }
    std::string row_text(std::string_view start) const {
        return wait_for("[..." + query_all(metadata_panel::kPanelButton) +
                            "].map((b) => "
                            "b.innerText.trim()).find((t) => t.startsWith(" +
                            quoted(start) + "))",
                        "the row " + std::string(start));
    }
    // Types into whatever has the focus, one key at a time, as a user does.
    void type_keys(std::string_view text) const {
        for (const char c : text)
            session->press_keys({std::string(1, c)});
    }
    void wait_for_editor(std::string_view field) const {
        wait_for("document.activeElement?.dataset.metadataEditor === " + quoted(field),
                 "the focused " + std::string(field) + " editor");
    }
    bool editor_open(std::string_view field) const {
        return session->execute("return !!" + query(metadata_panel::editor(field)) + ";")
            .get<bool>();
    }
    std::string sidebar_row() const {
        return session->execute("return " + query(file_list::kSelectedRowButton) +
                                "?.innerText.trim() ?? null;");
    }
};

// The page's own reading of a time: the local date-time text of an instant, and the instant of a
// local date-time text, in the machine's time zone.
constexpr std::string_view kLocalText = R"JS(
    const d = new Date(arguments[0]), two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
)JS";
constexpr std::string_view kUtcText =
    "return new Date(new Date(arguments[0]).getTime() + arguments[1] * 1000).toISOString().replace('.000Z', 'Z');";

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string without_elevation(const std::string& stats) {
    return std::regex_replace(stats, std::regex("Elevation\n[^\n]*\n"), "");
}

// The text of the first `element` after `from` in the GPX text.
std::string first_element(const std::string& gpx, std::string_view element, std::size_t from = 0) {
    const std::string open = "<" + std::string(element) + ">";
    const std::size_t start = gpx.find(open, from);
    if (start == std::string::npos) return "";
    const std::size_t end = gpx.find("</" + std::string(element) + ">", start);
    return gpx.substr(start + open.size(), end - start - open.size());
}

TEST_F(MetadataFlow, EachFieldIsOneUndoableEditAndTheExportedFileCarriesThemAll) {
    const std::string original_stats = shown_stats();
    open_panel();
    EXPECT_EQ(row_text("Type"), "Type\nUnknown");
    save_screenshot("metadata-panel");

    // Renamed with Enter and the field left at once: one edit, which one Undo takes back.
    click_row("ACTIVE LOG #8");
    wait_for_editor("name");
    session->press_keys({std::string(kControlKey), "a"});
    type_keys("Lake Cerknica loop");
    session->press_keys({std::string(kEnterKey), std::string(kTabKey)});
    wait_for_title("Lake Cerknica loop");
    EXPECT_EQ(sidebar_row().substr(0, 18), "Lake Cerknica loop");
    EXPECT_EQ(row_text("Lake"), "Lake Cerknica loop");
    close_panel();
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Edit name");
    session->click(toolbar::kUndoButton);
    wait_for_title("ACTIVE LOG #8");
    EXPECT_EQ(toolbar_tooltip("Redo"), "Redo: Edit name");
    session->click(toolbar::kRedoButton);
    wait_for_title("Lake Cerknica loop");
    wait_for(query(toolbar::kRedoButton) + "?.disabled", "nothing to redo");

    // The type, chosen from the list, also in the statistics.
    open_panel();
    click_row("Type");
    const Json ride = wait_for(
        "[..." + query_all(common::kListOption) + "].find((o) => o.innerText.trim() === 'Ride')",
        "the type list");
    save_screenshot("metadata-type-list");
    session->click_element(ride);
    wait_for(query(workspace::kStatsBar) + "?.innerText.includes('Ride')",
             "the type in the statistics");
    EXPECT_EQ(row_text("Type"), "Type\nRide");
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Edit activity type");

    // The start time, typed into the date editor field by field. The row keeps showing the time
    // of the first timed point, which this does not move.
    const std::string date_row = row_text("Date");
    click_row("Date");
    wait_for_editor("start_time");
    const std::string first_point = "2010-08-05T14:23:59Z";
    EXPECT_EQ(session->execute("return document.activeElement.value;"),
              session->execute(kLocalText, {first_point}));
    // An unfilled part makes no date: the editor says so and stays, and Escape leaves it.
    session->press_keys({"\xEE\x80\x83"});  // Backspace
    session->press_keys({std::string(kEnterKey)});
    EXPECT_EQ(notification("valid"), "Enter a valid date and time.");
    EXPECT_TRUE(editor_open("start_time"));
    session->press_keys({std::string(kEscapeKey)});
    wait_for("!" + query(metadata_panel::editor("start_time")), "the date editor closed");
    EXPECT_TRUE(panel_open());

    click_row("Date");
    wait_for_editor("start_time");
    // Month, day, year, hour and minute, as the field shows them here.
    for (const char* part : {"08", "06", "2010", "07", "30"}) {
        type_keys(part);
        session->press_keys({std::string(kRightKey)});
    }
    const std::string chosen = session->execute("return document.activeElement.value;");
    EXPECT_EQ(chosen, "2010-08-06T07:30");
    save_screenshot("metadata-date-editor");
    session->press_keys({std::string(kEnterKey)});
    wait_for("!" + query(metadata_panel::editor("start_time")), "the date editor closed");
    EXPECT_EQ(row_text("Date"), date_row);
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Edit start time");

    // The description, committed by a click outside the panel, which closes it although the
    // workspace reloads under the pointer before the button is released.
    open_panel();
    click_row("Add description");
    wait_for_editor("description");
    type_keys("Around the lake");
    session->click(workspace::kStatsBar);
    wait_for("!" + query(metadata_panel::kPanel), "the panel closed by the click outside");
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Edit description");

    // An hour earlier: the first point's time moves, the statistics stay.
    open_panel();
    click_found(query(metadata_panel::kShiftField), "the shift field");
    type_keys("-3600");
    click_button("Apply");
    EXPECT_EQ(notification("Shifted"), "Shifted timestamps by -3600 seconds");
    EXPECT_EQ(session->execute("return " + query(metadata_panel::kShiftField) + ".value;"), "");
    wait_for("[..." + query_all(metadata_panel::kPanelButton) +
                 "].some((b) => b.innerText.includes('01:23 PM'))",
             "the shifted start");
    EXPECT_EQ(row_text("Date"), "Date\nAug 5, 2010, 01:23 PM") << date_row;
    save_screenshot("metadata-shifted");
    close_panel();
    EXPECT_EQ(shown_stats(), original_stats.substr(0, original_stats.find("Unknown")) + "Ride");
    const std::string shift_label = toolbar_tooltip("Undo");
    EXPECT_EQ(shift_label.rfind("Undo: ", 0), 0u) << shift_label;

    // Exported as GPX, with every change, and read back as a track of its own.
    const std::filesystem::path exported = harness.documents_folder() / "lake.gpx";
    queue_dialog_answers(Json::array({Json::array({exported.string()})}));
    click_button("Export");
    click_button("GPX (.gpx)");
    notification("exported");
    const std::string gpx = read_text(exported);
    EXPECT_EQ(first_element(gpx, "name"), "Lake Cerknica loop");
    EXPECT_EQ(first_element(gpx, "type"), "Ride");
    EXPECT_EQ(first_element(gpx, "desc"), "Around the lake");
    // The start time as chosen, in UTC, moved by the shift like every other time.
    EXPECT_EQ(first_element(first_element(gpx, "metadata"), "time"),
              session->execute(kUtcText, {chosen, -3600}));
    EXPECT_EQ(first_element(gpx, "time", gpx.find("<trkpt")), "2010-08-05T13:23:59Z");

    const std::string edited_stats = shown_stats();
    queue_dialog_answers(Json::array({Json::array({exported.string()})}));
    click_button("Import");
    wait_for(query_all(file_list::kRowButton) + ".length === 2", "the exported file's row");
    wait_for(query_all(file_list::kRowButton) + "[1].dataset.active === 'true'", "it selected");
    // Elevations are written with one decimal, which may move the climb by a metre.
    EXPECT_EQ(without_elevation(shown_stats()), without_elevation(edited_stats));
    EXPECT_EQ(title(), "Lake Cerknica loop");
    open_panel();
    EXPECT_EQ(row_text("Date"), "Date\nAug 5, 2010, 01:23 PM");
    save_screenshot("metadata-read-back");

    // An emptied name leaves the track unnamed.
    click_row("Lake Cerknica loop");
    wait_for_editor("name");
    session->press_keys({std::string(kControlKey), "a"});
    session->press_keys({"\xEE\x80\x83"});
    session->press_keys({std::string(kEnterKey)});
    wait_for_title("Untitled Activity");
    EXPECT_EQ(sidebar_row().substr(0, 17), "Untitled Activity");
}

// A description read from the file, which the panel cannot show: the editor opens empty, and left
// so it must not remove the description. The date editor left unchanged must not drop the seconds
// of the start time.
TEST_F(MetadataFlow, EditorsLeftAsTheyOpenedChangeNothing) {
    std::string lake = read_text(kLakeRide);
    for (std::size_t at = lake.find("<trk>"); at != std::string::npos;
         at = lake.find("<trk>", at + 1))
        lake.insert(at + 5, "\n  <desc>Around Lake Cerknica</desc>");
    const std::filesystem::path described = harness.scratch() / "described-lake.gpx";
    std::ofstream(described, std::ios::binary) << lake;
    queue_dialog_answers(Json::array({Json::array({described.string()})}));
    click_button("Import");
    wait_for_rows(2);
    wait_for(query_all(file_list::kRowButton) + "[1].dataset.active === 'true'", "it selected");
    shown_stats();

    open_panel();
    click_row("Add description");
    wait_for_editor("description");
    EXPECT_EQ(session->execute("return document.activeElement.value;"), "");
    session->click(workspace::kStatsBar);
    wait_for("!" + query(metadata_panel::kPanel), "the panel closed by the click outside");

    open_panel();
    click_row("Date");
    wait_for_editor("start_time");
    session->click(workspace::kStatsBar);
    wait_for("!" + query(metadata_panel::kPanel), "the panel closed by the click outside");
    save_screenshot("metadata-left-unchanged");

    const std::filesystem::path exported = harness.documents_folder() / "described-lake-copy.gpx";
    queue_dialog_answers(Json::array({Json::array({exported.string()})}));
    click_button("Export");
    click_button("GPX (.gpx)");
    notification("exported");
    const std::string gpx = read_text(exported);
    EXPECT_EQ(first_element(gpx, "desc", gpx.find("<trk>")), "Around Lake Cerknica");
    // The file names no start time of its own; one sent back from the date editor would stand here,
    // without its seconds.
    EXPECT_EQ(first_element(first_element(gpx, "metadata"), "time"), "");
    // No edit at all: the export answered after anything the editors might have sent.
    EXPECT_TRUE(
        session->execute("return " + query(toolbar::kUndoButton) + ".disabled;").get<bool>());
}

}  // namespace
}  // namespace cobblestrand::e2e
