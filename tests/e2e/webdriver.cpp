/*
 * Talks to a WebDriver server over HTTP with libcurl and JSON, so that tests can start or join a
 * program and act on its window. WebDriver::request does the exchange and turns failed transfers,
 * unreadable answers and reported errors into WebDriverError. A Session obtains its id on
 * construction, puts it into the path of its later requests through call, and gives the session up
 * on destruction. It keeps only a reference to the WebDriver, which must therefore outlive it.
 * Clicks are retried for a while; other actions are sent once.
 */
#include "webdriver.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <thread>

namespace cobblestrand::e2e {
namespace {

// libcurl may hand over one answer in several pieces, so each is appended. Returning any number
// other than the bytes received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The exception carries nothing but its text, so the code is looked for anywhere in the message
// that request put together.
bool error_is(const WebDriverError& error, std::string_view code) {
    return std::string_view(error.what()).find(code) != std::string_view::npos;
}

// A user waits for what is still opening, moving in or being drawn again before clicking it; on a
// loaded machine that can take a while.
bool click_can_wait(const WebDriverError& error) {
    return error_is(error, "element not interactable") ||
           error_is(error, "element click intercepted") ||
           error_is(error, "stale element reference") || error_is(error, "no such element");
}

// Tries the click until it is taken, for as long as a user would wait; what cannot be waited for,
// or what `gives_up` says no later try can mend, is thrown at once.
template <typename Click, typename GivesUp>
void click_when_possible(const Click& click, const GivesUp& gives_up) {
    // The deadline is only looked at after a failed try, so there is at least one try, and one
    // that has begun is never cut short. A failure at 14.95 s still leads to another try at about
    // 15.05 s; if that fails too, its error is thrown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        try {
            click();
            return;
        } catch (const WebDriverError& error) {
            if (!click_can_wait(error) || gives_up(error) ||
                std::chrono::steady_clock::now() > deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

Json WebDriver::request(std::string_view method, std::string_view path, const Json& body) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    const std::string url = base_url_ + std::string(path);
    // A null body becomes an empty payload, since dumping it would send the word "null".
    const std::string payload = body.is_null() ? std::string() : body.dump();
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    // The asterisk matches all hosts, so proxy settings in the environment are not applied to
    // these requests.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 90L);
    if (method != "GET") {
        // libcurl keeps this pointer without copying the text, so payload has to live until the
        // transfer is over. The option alone would make the request a POST; the custom request
        // name set above still wins, which lets DELETE pass through here as well.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, payload.c_str());
    }
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    const CURLcode result = curl_easy_perform(curl.get());
    // The list must stay allocated during the transfer, and is freed before the first throw so
    // that no path out leaks it.
    curl_slist_free_all(headers);
    // This covers transport failures only, the timeout included. An HTTP error status still counts
    // as CURLE_OK here, and the driver's errors are recognised from the body further down.
    if (result != CURLE_OK) {
        throw WebDriverError(std::string(method) + " " + url + ": " + curl_easy_strerror(result));
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends in the same error as an answer without "value".
    Json parsed = Json::parse(answer, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("value")) {
        throw WebDriverError(std::string(method) + " " + url + ": unreadable answer " + answer);
    }
    const Json& value = parsed["value"];
    if (value.is_object() && value.contains("error")) {
        throw WebDriverError(std::string(method) + " " + std::string(path) + ": " +
                             value["error"].get<std::string>() + ": " + value.value("message", ""));
    }
    return value;
}

bool WebDriver::ready() const {
    try {
        return request("GET", "/status").value("ready", false);
    } catch (const WebDriverError&) {
        // A server that does not answer yet counts as not ready, so a caller can ask repeatedly
        // while it starts.
        return false;
    }
}

Session::Session(const WebDriver& driver, const std::string& program,
                 const std::vector<std::string>& arguments)
    : driver_(driver) {
    const Json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions", {{"binary", program}, {"args", arguments}}}}}}}};
    // request has already taken off the outer "value", so the id is directly inside the result. If
    // this throws, the object was never constructed and the destructor sends no DELETE.
    id_ = driver_.request("POST", "/session", capabilities)["sessionId"].get<std::string>();
}

Session::Session(const WebDriver& driver, const std::string& target_address) : driver_(driver) {
    const Json capabilities = {
        {"capabilities",
         {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"targetAddress", target_address}}}}}}}};
    id_ = driver_.request("POST", "/session", capabilities)["sessionId"].get<std::string>();
}

Session::~Session() {
    // Destructors are noexcept by default, so a WebDriverError that left this one would end the
    // whole test process.
    try {
        driver_.request("DELETE", "/session/" + id_);
    } catch (const WebDriverError&) {
        // The program may have closed its window already.
    }
}

Json Session::call(std::string_view method, std::string_view path, const Json& body) const {
    return driver_.request(method, "/session/" + id_ + std::string(path), body);
}

Json Session::execute(std::string_view script, const Json& arguments) const {
    return call("POST", "/execute/sync", {{"script", script}, {"args", arguments}});
}

Json Session::execute_async(std::string_view script, const Json& arguments) const {
    return call("POST", "/execute/async", {{"script", script}, {"args", arguments}});
}

Json Session::window_rect() const { return call("GET", "/window/rect"); }

void Session::set_window_size(int width, int height) const {
    // Without "x" and "y" the request changes the size and leaves the position alone.
    call("POST", "/window/rect", {{"width", width}, {"height", height}});
}

// The protocol wants a JSON object as the body of a POST even when there are no parameters; the
// default null would send nothing.
void Session::refresh() const { call("POST", "/refresh", Json::object()); }

// In the protocol a null id selects the top-level page, a number the child frame with that index,
// and an element reference that frame element.
void Session::switch_to_frame(const Json& frame) const { call("POST", "/frame", {{"id", frame}}); }

void Session::click(std::string_view selector) const {
    // Found again on every try: the page may have drawn the element anew meanwhile.
    click_when_possible(
        [&] {
            // An element reference is an object with a single entry whose value is the id, so the
            // first entry is taken without naming its key.
            const Json element =
                call("POST", "/element", {{"using", "css selector"}, {"value", selector}});
            call("POST", "/element/" + element.begin().value().get<std::string>() + "/click",
                 Json::object());
        },
        [](const WebDriverError&) { return false; });
}

void Session::click_element(const Json& element) const {
    // A script that found nothing typically returns null, which is reported here as "no element to
    // click: null" before begin() is used on it.
    if (!element.is_object() || element.empty()) {
        throw WebDriverError("no element to click: " + element.dump());
    }
    const std::string id = element.begin().value().get<std::string>();
    // An element drawn anew is another element: only the caller can find it again.
    click_when_possible(
        [&] { call("POST", "/element/" + id + "/click", Json::object()); },
        [](const WebDriverError& error) { return error_is(error, "stale element reference"); });
}

int Session::window_count() const {
    return static_cast<int>(call("GET", "/window/handles").size());
}

void Session::press_keys(const std::vector<std::string>& keys) const {
    Json actions = Json::array();
    for (const std::string& key : keys)
        actions.push_back({{"type", "keyDown"}, {"value", key}});
    // Releasing in reverse keeps modifiers down around the other keys: for Control and "a" the
    // order is Control down, "a" down, "a" up, Control up.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        actions.push_back({{"type", "keyUp"}, {"value", *key}});
    call("POST", "/actions",
         {{"actions", Json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", actions}}})}});
    call("DELETE", "/actions");
}

void Session::type_into(std::string_view selector, std::string_view text) const {
    // The element is looked up once, without the waiting that click does, so it must be on the
    // page already.
    const Json element = call("POST", "/element", {{"using", "css selector"}, {"value", selector}});
    const std::string id = element.begin().value().get<std::string>();
    call("POST", "/element/" + id + "/value", {{"text", text}});
}

void Session::pointer_actions(const Json& actions) const {
    pointer_actions_held(actions);
    // Releases whatever buttons the actions left pressed and resets the driver's input state, so
    // that nothing carries over into the next call.
    call("DELETE", "/actions");
}

void Session::pointer_actions_held(const Json& actions) const {
    // The source id "mouse" is the same on each call, so the driver continues with the position
    // and buttons of the previous one. A held press ends with a "pointerUp" in a later call or
    // with the release in pointer_actions.
    call("POST", "/actions",
         {{"actions", Json::array({{{"type", "pointer"},
                                    {"id", "mouse"},
                                    {"parameters", {{"pointerType", "mouse"}}},
                                    {"actions", actions}}})}});
}

void Session::switch_to_parent_frame() const { call("POST", "/frame/parent", Json::object()); }

}  // namespace cobblestrand::e2e
