// A small client of the W3C WebDriver protocol, enough to drive the program through
// WebKitWebDriver: sessions, scripts, window size and reloads.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cobblestrand::e2e {

using Json = nlohmann::json;

// Thrown on a failed request: the tests let it fail the test with the driver's message.
struct WebDriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WebDriver {
  public:
    explicit WebDriver(std::string base_url) : base_url_(std::move(base_url)) {}

    // The "value" of the answer; throws WebDriverError when the driver answers an error.
    Json request(std::string_view method, std::string_view path, const Json& body = nullptr) const;
    bool ready() const;

  private:
    std::string base_url_;
};

// WebDriver's codes of special keys.
inline constexpr std::string_view kShiftKey = "\xEE\x80\x88";    // U+E008
inline constexpr std::string_view kControlKey = "\xEE\x80\x89";  // U+E009
inline constexpr std::string_view kEscapeKey = "\xEE\x80\x8C";   // U+E00C
inline constexpr std::string_view kF1Key = "\xEE\x80\xB1";       // U+E031

class Session {
  public:
    // Starts `program` with `arguments` through the driver and connects to its window.
    Session(const WebDriver& driver, const std::string& program,
            const std::vector<std::string>& arguments);
    // Connects to the window of a program that is running already, whose automation server is at
    // `target_address` ("127.0.0.1:port").
    Session(const WebDriver& driver, const std::string& target_address);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The script's return value; `arguments` are the script's arguments.
    Json execute(std::string_view script, const Json& arguments = Json::array()) const;
    // The value passed to the last argument, a callback, of the script.
    Json execute_async(std::string_view script, const Json& arguments = Json::array()) const;
    Json window_rect() const;
    void set_window_size(int width, int height) const;
    void refresh() const;
    void switch_to_frame(const Json& frame) const;
    // Clicks the first element matching the CSS selector, as a user would.
    void click(std::string_view selector) const;
    // Clicks an element that a script returned (a WebDriver element reference).
    void click_element(const Json& element) const;
    int window_count() const;
    void switch_to_parent_frame() const;
    // Presses the keys together, as a user would (in order down, then up in reverse), on whatever
    // has the focus. Keys are characters or WebDriver key codes such as kF1.
    void press_keys(const std::vector<std::string>& keys) const;
    // Types the text into the first element matching the CSS selector.
    void type_into(std::string_view selector, std::string_view text) const;
    // Moves, presses and releases the mouse as a user would: WebDriver pointer actions such as
    // {"type": "pointerMove", "x": 10, "y": 20} (viewport coordinates), "pointerDown", "pointerUp".
    void pointer_actions(const Json& actions) const;
    // The same, leaving the buttons as the actions leave them: a press held across calls, so that
    // the test can look at the page in the middle of a drag before it goes on.
    void pointer_actions_held(const Json& actions) const;

  private:
    Json call(std::string_view method, std::string_view path, const Json& body = nullptr) const;

    const WebDriver& driver_;
    std::string id_;
};

}  // namespace cobblestrand::e2e
