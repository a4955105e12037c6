// Big values reach the page in one piece through the web process extension instead of in the
// script reply; everything else about a call stays as it was.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "program_fixture.h"
#include "track_files.h"

namespace cobblestrand::e2e {
namespace {

using namespace std::chrono_literals;

class BigAnswers : public Program {
  protected:
    // Imports a generated ride of `points` points and answers its track id.
    Json import_ride(std::size_t points) const {
        const auto path = harness.scratch() / ("ride-" + std::to_string(points) + ".gpx");
        write_long_ride(path, points);
        const Json summary = invoke("import_file", {{"path", path.string()}});
        EXPECT_TRUE(summary.contains("value")) << summary;
        return summary["value"]["id"];
    }

    Json hand_overs() const { return invoke("test_seam:answer_hand_overs")["value"]; }

    // Asks until `done` holds for the counts of the hand-overs, for a few seconds at most.
    Json wait_for_hand_overs(const std::function<bool(const Json&)>& done) const {
        Json counts = hand_overs();
        for (int i = 0; i < 100 && !done(counts); ++i) {
            std::this_thread::sleep_for(50ms);
            counts = hand_overs();
        }
        return counts;
    }
};

// Calls the bridge twice with the same arguments, once with big values through the extension and
// once with every value in the reply, and says whether the two values are the same.
constexpr std::string_view kBothWays = R"JS(
    const [command, args, done] = arguments;
    const bridge = window.__COBBLESTRAND_BRIDGE__;
    (async () => {
      const through_extension = await bridge.invoke(command, args);
      await bridge.invoke('test_seam:answers_by_extension', { enabled: false });
      const in_reply = await bridge.invoke(command, args);
      await bridge.invoke('test_seam:answers_by_extension', { enabled: true });
      const text = JSON.stringify(through_extension);
      return { same: text === JSON.stringify(in_reply), length: text.length };
    })().then(done, (failure) => done({ failed: String(failure && failure.message || failure) }));
)JS";

TEST_F(BigAnswers, ArriveAsTheSameValueAsInTheReply) {
    const Json track = import_ride(20'000);
    const Json points =
        session->execute_async(kBothWays, Json::array({"get_track_data", {{"trackId", track}}}));
    EXPECT_EQ(points["same"], true) << points;
    EXPECT_GT(points["length"].get<int>(), 1'000'000) << points;

    // Text beyond ASCII, in UTF-8 characters of two, three and four bytes.
    std::string text;
    while (text.size() < 300'000) {
        text += "Čevapčiči na Šmarni gori, 9 °C, Grüße 🚴 ";
    }
    const Json rid = invoke("plugin:store|load", {{"path", "notes.json"}})["value"];
    invoke("plugin:store|set", {{"rid", rid}, {"key", "note"}, {"value", text}});
    const Json note = session->execute_async(
        kBothWays, Json::array({"plugin:store|get", {{"rid", rid}, {"key", "note"}}}));
    EXPECT_EQ(note["same"], true) << note;
    EXPECT_EQ(invoke("plugin:store|get", {{"rid", rid}, {"key", "note"}}),
              value(Json::array({text, true})));

    // Big answers of calls that overlap each reach their own call.
    const Json other = import_ride(15'000);
    const Json lengths = session->execute_async(R"JS(
        const [tracks, done] = arguments;
        Promise.all(tracks.map((trackId) => window.__COBBLESTRAND_BRIDGE__.invoke('get_track_data', { trackId })))
          .then((all) => done(all.map((points) => points.length)), (failure) => done(String(failure)));
    )JS",
                                                Json::array({Json::array({track, other, track})}));
    EXPECT_EQ(lengths, Json::array({20'000, 15'000, 20'000}));

    const Json counts = hand_overs();
    EXPECT_EQ(counts["delivered"], 6) << counts;
    EXPECT_EQ(counts["columns"], 4) << counts;  // the track's points; the note is text
    EXPECT_EQ(counts["refused"], 0) << counts;
}

// Builds, in the page, the value of a call from point columns (every answer of point lists, however
// small) and from the JSON text in the reply, and says whether the two are the same to the last
// member: the same keys in the same order, the same numbers (-0 and 0 apart), null alike. The
// columns that the bridge hands over as they are, on request, are read back point by point against
// the same text.
constexpr std::string_view kColumnsAndText = R"JS(
    const [command, args, done] = arguments;
    const bridge = window.__COBBLESTRAND_BRIDGE__;
    const same = (a, b, path) => {
      if (typeof a !== 'object' || a === null || typeof b !== 'object' || b === null) {
        return Object.is(a, b) ? null : path + ': ' + String(a) + ' against ' + String(b);
      }
      if (Array.isArray(a) !== Array.isArray(b)) return path + ': an array against an object';
      const keys = Object.keys(a), others = Object.keys(b);
      if (keys.join() !== others.join()) return path + ': keys ' + keys.join() + ' against ' + others.join();
      for (const key of keys) {
        const differs = same(a[key], b[key], path + '.' + key);
        if (differs !== null) return differs;
      }
      return null;
    };
    // Point columns as the page reads them, against the list of their JSON text.
    const value = (column, i) => (column === null ? null : column[i] - column[i] === 0 ? column[i] : null);
    const count = (column, i) => (column === null || column.present[i] === 0 ? null : column.values[i]);
    const sameColumns = (columns, list, path) => {
      if (columns === null || typeof columns !== 'object' || !(columns.lat instanceof Float64Array)) return path + ': no columns';
      if (columns.count !== list.length) return path + ': ' + columns.count + ' points against ' + list.length;
      const times = columns.timestamps === null ? '' : new TextDecoder('latin1').decode(columns.timestamps.text);
      let start = 0;
      for (let i = 0; i < list.length; i += 1) {
        const end = columns.timestamps === null ? 0 : columns.timestamps.ends[i];
        const read = {
          lat: value(columns.lat, i), lon: value(columns.lon, i), elevation: value(columns.elevation, i),
          heart_rate: count(columns.heartRate, i), cadence: count(columns.cadence, i), power: count(columns.power, i),
          speed: value(columns.speed, i), temperature: value(columns.temperature, i),
          timestamp: end > start ? times.slice(start, end) : null,
        };
        start = end;
        const differs = same(read, list[i], path + '[' + i + ']');
        if (differs !== null) return differs;
      }
      return null;
    };
    const isList = (v) => Array.isArray(v) && (v.length === 0 || (typeof v[0] === 'object' && 'lat' in v[0]));
    const sameAsColumns = (fromColumns, fromText, path) => {
      if (isList(fromText)) return sameColumns(fromColumns, fromText, path);
      if (typeof fromText !== 'object' || fromText === null || Array.isArray(fromText)) return same(fromColumns, fromText, path);
      for (const key of Object.keys(fromText)) {
        const differs = sameAsColumns(fromColumns[key], fromText[key], path + '.' + key);
        if (differs !== null) return differs;
      }
      return Object.keys(fromColumns).join() === Object.keys(fromText).join() ? null : path + ': other keys';
    };
    (async () => {
      await bridge.invoke('test_seam:answers_by_extension', { enabled: true, columns_from_points: 0 });
      const fromColumns = await bridge.invoke(command, args);
      const asColumns = await bridge.invoke(command, args, { pointColumns: true });
      await bridge.invoke('test_seam:answers_by_extension', { enabled: false });
      const fromText = await bridge.invoke(command, args);
      await bridge.invoke('test_seam:answers_by_extension', { enabled: true });
      return {
        differs: same(fromColumns, fromText, command) || sameAsColumns(asColumns, fromText, command + ' as columns'),
        points: JSON.stringify(fromText).length,
      };
    })().then(done, (failure) => done({ failed: String(failure && failure.message || failure) }));
)JS";

// Point lists come as columns, from which the page builds exactly the value of their JSON text:
// for every real track file, and for rides with every channel, with none, and with some on some
// points only (and values the JSON text writes as null).
TEST_F(BigAnswers, PointListsFromColumnsAreTheValueOfTheirJsonText) {
    std::vector<std::pair<std::string, Json>> tracks;
    for (const char* folder : {"gpx", "fit"}) {
        for (const auto& file : std::filesystem::directory_iterator(
                 std::filesystem::path(COBBLESTRAND_REAL_FIXTURES) / folder)) {
            const Json summary = invoke("import_file", {{"path", file.path().string()}});
            if (summary.contains("value"))
                tracks.emplace_back(file.path().filename().string(), summary["value"]["id"]);
        }
    }
    ASSERT_GE(tracks.size(), 25u);
    tracks.emplace_back("a ride with every channel", import_ride(3'000));
    const auto write = [this](const std::string& name, const std::string& points) {
        const auto path = harness.scratch() / name;
        std::ofstream(path)
            << "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
               "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"><trk><trkseg>"
            << points << "</trkseg></trk></gpx>";
        const Json summary = invoke("import_file", {{"path", path.string()}});
        EXPECT_TRUE(summary.contains("value")) << summary;
        return summary["value"]["id"];
    };
    std::string bare, some;
    for (int i = 0; i < 1'500; ++i) {
        const std::string at =
            "lat=\"46." + std::to_string(100'000 + i) + "\" lon=\"-14." + std::to_string(i) + "\"";
        bare += "<trkpt " + at + "/>";
        some +=
            "<trkpt " + at + ">" + (i % 3 == 0 ? "<ele>-0.0</ele>" : "") +
            (i % 4 == 0 ? "<time>2024-05-01T10:00:0" + std::to_string(i % 10) + ".25Z</time>"
                        : "") +
            (i % 5 == 0
                 ? "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>0</gpxtpx:hr><gpxtpx:speed>1e308</gpxtpx:speed>"
                   "</gpxtpx:TrackPointExtension><power>65535</power></extensions>"
                 : "") +
            "</trkpt>";
    }
    tracks.emplace_back("a ride without any channel", write("bare.gpx", bare));
    tracks.emplace_back("a ride with channels on some points", write("some.gpx", some));

    const int columns_before = hand_overs()["columns"];
    for (const auto& [name, id] : tracks) {
        const Json compared = session->execute_async(
            kColumnsAndText, Json::array({"get_track_data", {{"trackId", id}}}));
        EXPECT_EQ(compared.value("differs", Json("not compared")), nullptr)
            << name << ": " << compared;
    }
    const Json preview = session->execute_async(
        kColumnsAndText, Json::array({"preview_merge",
                                      {{"primaryId", tracks[tracks.size() - 3].second},
                                       {"secondaryId", tracks.back().second}}}));
    EXPECT_EQ(preview.value("differs", Json("not compared")), nullptr) << preview;
    EXPECT_EQ(hand_overs()["columns"].get<int>() - columns_before,
              2 * (static_cast<int>(tracks.size()) + 1));
}

TEST_F(BigAnswers, BigErrorsAndRefusalsStillRejectAsBefore) {
    const std::string long_name(300'000, 'x');
    EXPECT_EQ(invoke(long_name), refused("Command " + long_name + " not found"));
    EXPECT_EQ(invoke("get_track_data", {{"trackId", long_name}}),
              (Json{{"rejected", {{"TrackNotFound", long_name}}}}));
    // A small value still comes in the reply.
    EXPECT_EQ(invoke("self_updates_enabled"), value(true));
    EXPECT_EQ(hand_overs(), (Json{{"held", 0}, {"delivered", 0}, {"refused", 0}, {"columns", 0}}));
}

TEST_F(BigAnswers, OneOnItsWayWhenThePageReloadsNeverReachesTheNewPage) {
    const Json track = import_ride(5'000);
    invoke("test_seam:hold_answer_hand_overs");
    session->execute(
        "window.__COBBLESTRAND_BRIDGE__.invoke('get_track_data', { trackId: arguments[0] });",
        Json::array({track}));
    const Json held = wait_for_hand_overs([](const Json& c) { return c["held"] == 1; });
    ASSERT_EQ(held["held"], 1) << held;

    session->refresh();
    harness.wait_for_page(*session);
    invoke("test_seam:release_answer_hand_overs");
    const Json after = wait_for_hand_overs([](const Json& c) { return c["refused"] == 1; });
    EXPECT_EQ(after, (Json{{"held", 0}, {"delivered", 0}, {"refused", 1}, {"columns", 0}}));

    // The new page gets its own big answers as usual.
    const Json points = session->execute_async(R"JS(
        const [trackId, done] = arguments;
        window.__COBBLESTRAND_BRIDGE__.invoke('get_track_data', { trackId })
          .then((points) => done(points.length), (failure) => done(String(failure)));
    )JS",
                                               Json::array({track}));
    EXPECT_EQ(points, 5'000);
    EXPECT_EQ(hand_overs()["delivered"], 1);
}

}  // namespace
}  // namespace cobblestrand::e2e
