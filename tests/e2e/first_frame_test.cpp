// What the window shows from the moment it appears: the theme's dark background, never GTK's
// light default or the web view's white, while the page is still on its way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "x_display.h"

namespace cobblestrand::e2e {
namespace {

TEST(FirstFrame, NoFrameOfTheWindowIsLightFromItsLaunchOn) {
    Harness harness(COBBLESTRAND_PROGRAM);
    // Sampled every 40 ms from before the launch until the page has settled.
    std::atomic<bool> sampling{true};
    std::vector<double> light_shares;
    WindowImage lightest;
    double lightest_share = -1;
    std::thread sampler([&] {
        const XDisplay screen(harness.display());
        auto next = std::chrono::steady_clock::now();
        while (sampling) {
            if (const auto image = screen.capture_program_window()) {
                const double share = share_of_light_pixels(*image);
                light_shares.push_back(share);
                if (share > lightest_share) {
                    lightest_share = share;
                    lightest = *image;
                }
            }
            next += std::chrono::milliseconds(40);
            std::this_thread::sleep_until(next);
        }
    });
    std::unique_ptr<Session> session;
    try {
        session = harness.start_program();
        session->execute_async(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    } catch (...) {
        sampling = false;
        sampler.join();
        throw;
    }
    sampling = false;
    sampler.join();

    ASSERT_GE(light_shares.size(), 20u) << "the window was on screen for too few samples";
    save_png(lightest,
             std::filesystem::path(COBBLESTRAND_E2E_ARTIFACTS) / "first-frame-lightest.png");
    // The dark page's text and icons are a few per cent of its pixels; a light background is all.
    EXPECT_LT(lightest_share, 0.1) << "the lightest of " << light_shares.size()
                                   << " frames is saved as first-frame-lightest.png";
}

}  // namespace
}  // namespace cobblestrand::e2e
