/*
 * Drives and observes an X display through Xlib, with the XTEST extension supplying the pointer
 * and keyboard input. The public methods ask the server afresh for the root's child windows on
 * each call, so no window is remembered between calls and the open connection is the only state an
 * object keeps. Capture, click and hold work on the largest viewable window, while counting and
 * typing work on the stack of shown windows. A captured image is plain RGB bytes, which the two
 * free functions at the end measure or save without needing the display.
 */
#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace cobblestrand::e2e {
namespace {

// Position and size as the server reports them for a direct child of the root, so x and y are
// screen coordinates and can be added to a point inside the window.
struct Placement {
    Window window = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

std::optional<Placement> program_window(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Placement> largest;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A zero status means the window vanished after the tree was read. InputOnly windows are
        // left out because they have no pixels to show.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable || attributes.c_class != InputOutput) {
            continue;
        }
        // The strict comparison keeps the lower window in the stack when two have the same area.
        if (!largest || attributes.width * attributes.height > largest->width * largest->height) {
            largest = Placement{children[i], attributes.x, attributes.y, attributes.width,
                                attributes.height};
        }
    }
    if (children != nullptr) XFree(children);
    // GTK's own small windows (tooltips, the drag icon) are not the program's window.
    if (largest && (largest->width < 200 || largest->height < 200)) return std::nullopt;
    return largest;
}

// The mapped top-level windows from the bottom of the stack to its top, GTK's own small ones
// (tooltips, the drag icon) left out.
std::vector<Placement> shown_windows(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Placement> shown;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return shown;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // The height limit is lower than in program_window, so a low dialog still counts: one of
        // 400 by 150 is listed here, though program_window would not accept it.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.map_state != IsViewable || attributes.c_class != InputOutput ||
            attributes.width < 200 || attributes.height < 100) {
            continue;
        }
        shown.push_back(Placement{children[i], attributes.x, attributes.y, attributes.width,
                                  attributes.height});
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// Looks up the physical key for an X key name and queues one press or release; the caller has to
// flush or sync. Only the key is found, not the shift level, so a capital letter needs Shift held
// as well.
void press_key(Display* display, const std::string& name, bool down) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) throw std::invalid_argument("no key " + name);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

// 8 bits of a colour from a pixel by its mask (0xff0000 gives the red byte).
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no set bit, so the loop below would never find one.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long most = mask >> shift;
    // Scales the field to 0..255 whatever its width. With mask 0xf800 the shift is 11 and the
    // maximum 31, so a field of 16 becomes 16 * 255 / 31 = 131; an 8-bit field is unchanged.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / most);
}

// The program's windows come and go while the tests look at them: a window that is gone by the
// time it is asked about fails that call (its answer says so), instead of ending the test process,
// as Xlib's own handler does.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

XDisplay::XDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot open the display " + name);
    // Xlib keeps one error handler for the whole process, so this affects every connection and
    // stays in place after the object is destroyed.
    XSetErrorHandler(ignore_error);
}

XDisplay::~XDisplay() { XCloseDisplay(static_cast<Display*>(display_)); }

std::optional<WindowImage> XDisplay::capture_program_window() const {
    auto* display = static_cast<Display*>(display_);
    const auto placement = program_window(display);
    if (!placement) return std::nullopt;
    // Reads from the root instead of the window, so whatever lies over the window is in the
    // picture too. The rectangle must be fully on screen; otherwise the server reports an error,
    // ignore_error swallows it and the result is null.
    XImage* image = XGetImage(display, DefaultRootWindow(display), placement->x, placement->y,
                              static_cast<unsigned>(placement->width),
                              static_cast<unsigned>(placement->height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    WindowImage captured{placement->width, placement->height, {}};
    // The cast comes first so that the product is computed in size_t, not int. A window of 800 by
    // 600 takes 1,440,000 bytes.
    captured.rgb.reserve(static_cast<std::size_t>(placement->width) * placement->height * 3);
    for (int y = 0; y < placement->height; ++y) {
        for (int x = 0; x < placement->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            captured.rgb.push_back(channel(pixel, image->red_mask));
            captured.rgb.push_back(channel(pixel, image->green_mask));
            captured.rgb.push_back(channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return captured;
}

void XDisplay::click_in_program_window(int x, int y, unsigned button) const {
    auto* display = static_cast<Display*>(display_);
    const auto placement = program_window(display);
    if (!placement) throw std::runtime_error("the program's window is not on screen");
    XTestFakeMotionEvent(display, -1, placement->x + x, placement->y + y, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    // The last argument is a delay in milliseconds, so the button stays down briefly before its
    // release.
    XTestFakeButtonEvent(display, button, False, 10);
    XFlush(display);
}

int XDisplay::window_count() const {
    return static_cast<int>(shown_windows(static_cast<Display*>(display_)).size());
}

void XDisplay::press_keys_in_top_window(const std::vector<std::string>& keys) const {
    auto* display = static_cast<Display*>(display_);
    const std::vector<Placement> shown = shown_windows(display);
    if (shown.empty()) throw std::runtime_error("no window is on screen");
    // shown_windows lists from bottom to top, so the last entry is the topmost window.
    XSetInputFocus(display, shown.back().window, RevertToParent, CurrentTime);
    for (const std::string& key : keys) {
        // The search starts at index 1, so a leading "+" is not taken as the separator.
        // "Control_L+a" splits at index 9 into "Control_L" and "a".
        const std::size_t plus = key.find('+', 1);
        const std::string held = plus == std::string::npos ? "" : key.substr(0, plus);
        const std::string pressed = plus == std::string::npos ? key : key.substr(plus + 1);
        if (!held.empty()) press_key(display, held, true);
        press_key(display, pressed, true);
        press_key(display, pressed, false);
        if (!held.empty()) press_key(display, held, false);
        // Waits until the server has processed this key before the next one is sent.
        XSync(display, False);
    }
}

void XDisplay::hold_keys_in_program_window(const std::vector<std::string>& key_names,
                                           int milliseconds) const {
    auto* display = static_cast<Display*>(display_);
    const auto placement = program_window(display);
    if (!placement) throw std::runtime_error("the program's window is not on screen");
    // All names are resolved before anything is pressed, so an unknown one throws with no key left
    // down.
    std::vector<KeyCode> keys;
    for (const std::string& name : key_names) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode key = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (key == 0) throw std::runtime_error("no key " + name + " on the display");
        keys.push_back(key);
    }
    XTestFakeMotionEvent(display, -1, placement->x + placement->width / 2,
                         placement->y + placement->height / 2, CurrentTime);
    for (const KeyCode key : keys)
        XTestFakeKeyEvent(display, key, True, CurrentTime);
    // Without this the presses could sit in Xlib's buffer through the sleep, and the keys would
    // not be held at all.
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        XTestFakeKeyEvent(display, *key, False, CurrentTime);
    XFlush(display);
}

double share_of_light_pixels(const WindowImage& image, double threshold) {
    const std::size_t pixels = image.rgb.size() / 3;
    // An image without pixels counts as having no light ones, which avoids dividing zero by zero.
    if (pixels == 0) return 0;
    std::size_t light = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Green weighs most: at the default threshold pure green (0.7152) counts as light, while
        // pure red (0.2126) does not.
        const double luminance = (0.2126 * image.rgb[3 * i] + 0.7152 * image.rgb[3 * i + 1] +
                                  0.0722 * image.rgb[3 * i + 2]) /
                                 255.0;
        if (luminance > threshold) ++light;
    }
    return static_cast<double>(light) / static_cast<double>(pixels);
}

void save_png(const WindowImage& image, const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    // The pixbuf borrows the bytes of image.rgb without copying or freeing them, so the image must
    // outlive it. Rows are width * 3 bytes apart, with no padding, as capture_program_window fills
    // them.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(image.rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, image.width,
                                 image.height, image.width * 3, nullptr, nullptr);
    gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
}

}  // namespace cobblestrand::e2e
