// A small client of the W3C WebDriver protocol, enough to drive the program through
// WebKitWebDriver: sessions, scripts, screenshots, window size and reloads.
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

class Session {
  public:
    // Starts `program` with `arguments` through the driver and connects to its window.
    Session(const WebDriver& driver, const std::string& program,
            const std::vector<std::string>& arguments);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The script's return value; `arguments` are the script's arguments.
    Json execute(std::string_view script, const Json& arguments = Json::array()) const;
    // The value passed to the last argument, a callback, of the script.
    Json execute_async(std::string_view script, const Json& arguments = Json::array()) const;
    std::vector<unsigned char> screenshot_png() const;
    Json window_rect() const;
    void set_window_size(int width, int height) const;
    void refresh() const;
    void switch_to_frame(const Json& frame) const;
    // Clicks the first element matching the CSS selector, as a user would.
    void click(std::string_view selector) const;
    int window_count() const;
    void switch_to_parent_frame() const;

  private:
    Json call(std::string_view method, std::string_view path, const Json& body = nullptr) const;

    const WebDriver& driver_;
    std::string id_;
};

}  // namespace cobblestrand::e2e
