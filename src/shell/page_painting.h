// How the web engine paints the page. Without a graphics processor to draw with (no render node
// under /dev/dri, as in most virtual machines), the engine's GL runs in software, and painting the
// page through it is slower than the engine's own painting on the processor's cores: the frame
// that shows an edited long track took 0.6 to 0.7 s through software GL, and 0.2 to 0.3 s painted
// on the cores. There the program asks for the latter; a machine with a render node keeps the
// engine's own choice, and so does a user who has set the engine's variable. Where the page is
// painted on the cores, its canvases are drawn there too: the engine would still draw them through
// its GL, and the first drawing of a long track's line took 0.67 s that way against 0.16 s.
// The engine still puts the painted layers together through the software GL, which by default
// runs a thread on every core: on an 8-core machine, a pulsing loading placeholder kept about five
// cores busy and every answer of the program waited 30 to 100 ms longer. With two threads the edit
// of a long track took 0.5 to 0.7 s instead of 0.8, for frames of panning and zooming the map
// 10 to 15 ms longer; the program asks for two there, unless the user has chosen a number.
// Where the page is painted on the cores, the window also goes without the engine's compositing
// (desktop/web_view.cpp): through the software GL every frame put the whole window together anew,
// about a tenth of a processor-second in a large window however small the change, so that the
// fade of a scrollbar or a notification's exit kept two cores busy for seconds after each edit;
// without it a frame repaints only what changed, and the edits of long tracks were as fast or
// faster.
#pragma once

#include <filesystem>

namespace cobblestrand::shell {

// The engine's environment variable that has it paint on the processor's cores.
inline constexpr char kCpuPaintingVariable[] = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
// The software GL's variable for the number of its threads, and the number the program sets.
inline constexpr char kSoftwareGlThreadsVariable[] = "LP_NUM_THREADS";
inline constexpr char kSoftwareGlThreads[] = "2";

// Whether `device_folder` (normally /dev/dri) holds a render node, renderD128 and up.
bool has_render_node(const std::filesystem::path& device_folder);

// Whether to set kCpuPaintingVariable to "1": only where it is not set (`current` is null) and the
// machine has no render node.
bool should_paint_on_cpu(const std::filesystem::path& device_folder, const char* current);

// Sets kCpuPaintingVariable where should_paint_on_cpu says so, and there kSoftwareGlThreadsVariable
// where it is not set. Called before any thread starts and before the web process is started,
// which inherits the variables.
void choose_page_painting(const std::filesystem::path& device_folder = "/dev/dri");

// Whether the page is painted on the cores: kCpuPaintingVariable is "1", as the program sets it
// or the user did.
bool page_painted_on_cpu();

}  // namespace cobblestrand::shell
