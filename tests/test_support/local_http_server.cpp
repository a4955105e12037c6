/*
 * Serves a fixed body over loopback from a background thread, which accepts a connection, reads
 * the request head, answers at the set pace and closes. The constructor and destructor run on the
 * test's thread and share only atomics with the server thread once it has started. Every wait for
 * the client to connect or send is a short poll, so the thread notices a stop request between
 * them.
 */
#include "test_support/local_http_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace cobblestrand::testing {
namespace {

std::string decimal(std::size_t value) {
    char text[24];
    // to_chars writes no terminator, so its end pointer gives the length; 24 characters are enough
    // for a 64-bit number.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

bool send_all(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed
        // connection return an error instead of raising SIGPIPE, which would end the test process.
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;  // the client has gone
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::string body, Pace pace)
    : body_(std::move(body)), pace_(pace) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();  // no test of a download can run without it
    }
    port_ = ntohs(address.sin_port);
    // Started once the socket is listening and the port is known, so a client can connect as soon
    // as the constructor returns.
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // Set before the join, which would otherwise never return. The listener is closed after it,
    // because the thread polls that descriptor until it ends.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LocalHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + decimal(static_cast<std::size_t>(port_)) + std::string(path);
}

void LocalHttpServer::serve() {
    // One connection at a time: each test makes one request after the other.
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
            ::close(connection);
        }
    }
}

void LocalHttpServer::answer(int connection) {
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the head, which may arrive in several pieces; a client
    // that closes earlier gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd peer{connection, POLLIN, 0};
        if (stopping_) {
            return;
        }
        if (::poll(&peer, 1, 20) <= 0) {
            continue;
        }
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(count));
    }
    // Counted before anything is sent, so a client that has received its answer is already
    // included.
    ++requests_;
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: " +
        decimal(body_.size()) + "\r\nConnection: close\r\n\r\n";
    if (!send_all(connection, head) || !wait(pace_.before_body)) {
        return;
    }
    // A body of 10 bytes in parts of 4 goes out as 4, 4 and 2. The default part size sends
    // everything at once and then ends the loop. The size must be above zero, or the position
    // would not advance.
    for (std::size_t at = 0; at < body_.size(); at += pace_.part_bytes) {
        const std::size_t part = std::min(pace_.part_bytes, body_.size() - at);
        // The wait also follows the last part, so the connection stays open that much longer.
        if (!send_all(connection, std::string_view(body_).substr(at, part)) ||
            !wait(pace_.between_parts)) {
            return;
        }
    }
}

bool LocalHttpServer::wait(std::chrono::milliseconds time) const {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
        if (stopping_) {
            return false;
        }
        // Sleeps at most 10 ms at a time, and less near the deadline so as not to overshoot it by
        // a full step.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
    }
    // Checked again so that a wait of zero also reports a stop.
    return !stopping_;
}

}  // namespace cobblestrand::testing
