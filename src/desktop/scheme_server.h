// Serves the program's own scheme: the page's files, each with its content type and nothing else
// (no policy headers), from a source of page files; an address outside the page's origin, or a
// file the source does not have, fails as not found.
#pragma once

#include <optional>
#include <string_view>

#include <webkit2/webkit2.h>

#include "config/embedded_files.h"

namespace cobblestrand::desktop {

// Where the page's files come from (the test seam adds the map's tiles in front of the real ones).
class PageFiles {
  public:
    virtual ~PageFiles() = default;
    // The file at `path` of the page's origin; nothing when there is none.
    virtual std::optional<config::ServedFile> file(std::string_view path) = 0;
};

// The files built into the program.
class EmbeddedPageFiles final : public PageFiles {
  public:
    explicit EmbeddedPageFiles(const config::EmbeddedFiles& files) : files_(files) {}
    std::optional<config::ServedFile> file(std::string_view path) override {
        return config::resolve_request(files_, path);
    }

  private:
    const config::EmbeddedFiles& files_;
};

class SchemeServer {
  public:
    explicit SchemeServer(PageFiles& files) : files_(files) {}
    SchemeServer(const SchemeServer&) = delete;
    SchemeServer& operator=(const SchemeServer&) = delete;

    // Serves the scheme to `web_context`'s views, as a secure and CORS-enabled scheme so that
    // module scripts and their lazily loaded chunks load.
    void serve_to(WebKitWebContext* web_context);

  private:
    static void serve(WebKitURISchemeRequest* request, gpointer self);

    PageFiles& files_;
};

}  // namespace cobblestrand::desktop
