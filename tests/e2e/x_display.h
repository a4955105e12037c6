// The tests' own view of the private X server the program runs on: what a user sees of the
// window, pixel by pixel, and a mouse button pressed or keys pressed and held as the desktop
// would press them (through the server's XTEST extension), for what the driver cannot do, such
// as opening a context menu, answering the shell's own file dialogs or holding a key until it
// repeats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cobblestrand::e2e {

struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row by row
};

class XDisplay {
  public:
    explicit XDisplay(const std::string& name);  // ":5"; throws when it cannot be opened
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // The largest mapped top-level window (the program's, on a display without a window manager),
    // as it is on screen now; nothing before it is mapped.
    std::optional<WindowImage> capture_program_window() const;
    // Presses and releases `button` (1 left, 3 right) at the point (x, y) of that window.
    void click_in_program_window(int x, int y, unsigned button) const;

    // The windows on screen: the program's and the dialogs it opened over it.
    int window_count() const;
    // Gives the keyboard to the window on top, as a desktop gives it to a dialog that opens, and
    // presses there each of `keys` in turn: an X key name ("Return", "Escape", "l"), or two joined
    // by "+" for the first held while the second is pressed ("Control_L+a").
    void press_keys_in_top_window(const std::vector<std::string>& keys) const;

    // Presses the keys (X key names such as "Control_L", "b", "F1") in order and holds them down
    // for `milliseconds`, long enough for the server to repeat the last one as a held key does,
    // then releases them in reverse order. The pointer rests on the window meanwhile: without a
    // window manager the keyboard goes to the window under the pointer.
    void hold_keys_in_program_window(const std::vector<std::string>& key_names,
                                     int milliseconds) const;

  private:
    void* display_;  // Display*, kept out of the tests' headers
};

// The share of pixels whose luminance (Rec. 709, 0 to 1) is above `threshold`.
double share_of_light_pixels(const WindowImage& image, double threshold = 0.6);

// Writes the image as a PNG file, making its folder.
void save_png(const WindowImage& image, const std::filesystem::path& file);

}  // namespace cobblestrand::e2e
