// Big values reach the page in one piece through the web process extension instead of in the
// script reply; everything else about a call stays as it was.
#include <chrono>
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
    EXPECT_EQ(counts["refused"], 0) << counts;
    EXPECT_EQ(counts["parked"], 0) << counts;
}

TEST_F(BigAnswers, BigErrorsAndRefusalsStillRejectAsBefore) {
    const std::string long_name(300'000, 'x');
    EXPECT_EQ(invoke(long_name), refused("Command " + long_name + " not found"));
    EXPECT_EQ(invoke("get_track_data", {{"trackId", long_name}}),
              (Json{{"rejected", {{"TrackNotFound", long_name}}}}));
    // A small value still comes in the reply.
    EXPECT_EQ(invoke("self_updates_enabled"), value(true));
    EXPECT_EQ(hand_overs(), (Json{{"parked", 0}, {"held", 0}, {"delivered", 0}, {"refused", 0}}));
}

TEST_F(BigAnswers, OneOnItsWayWhenThePageReloadsNeverReachesTheNewPage) {
    const Json track = import_ride(5'000);
    invoke("test_seam:hold_answer_hand_overs");
    session->execute(
        "window.__COBBLESTRAND_BRIDGE__.invoke('get_track_data', { trackId: arguments[0] });",
        Json::array({track}));
    const Json held = wait_for_hand_overs([](const Json& c) { return c["held"] == 1; });
    ASSERT_EQ(held["held"], 1) << held;
    EXPECT_EQ(held["parked"], 0) << held;

    session->refresh();
    harness.wait_for_page(*session);
    invoke("test_seam:release_answer_hand_overs");
    const Json after = wait_for_hand_overs([](const Json& c) { return c["refused"] == 1; });
    EXPECT_EQ(after, (Json{{"parked", 0}, {"held", 0}, {"delivered", 0}, {"refused", 1}}));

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
