// The program's scheme, answered from the page's files.
#include "desktop/scheme_server.h"

#include <string>

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "desktop/page_origin.h"

namespace cobblestrand::desktop {

// Registers the page's scheme with a web context and answers each request for it from the page
// files. A request ends either in a not-found error or in a 200 response whose body is streamed
// from memory. WebKit gets the server as a plain pointer without a destroy function, so the server
// must outlive the requests of that context.
void SchemeServer::serve_to(WebKitWebContext* web_context) {
    webkit_web_context_register_uri_scheme(web_context, kPageScheme, &SchemeServer::serve, this,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

void SchemeServer::serve(WebKitURISchemeRequest* request, gpointer self) {
    auto* server = static_cast<SchemeServer*>(self);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    // The full address is checked before the source is asked, so a foreign one fails just like a
    // missing file. A null path is looked up as an empty one.
    auto served = is_our_origin(uri) ? server->files_.file(path ? path : "") : std::nullopt;
    if (!served) {
        GError* error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such file in the program");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The stream may be read after this function has returned, so the bytes move into a string on
    // the heap, which is deleted with the last reference to `body`.
    auto* bytes = new std::string(std::move(served->bytes));
    const auto size = static_cast<gint64>(bytes->size());
    GBytes* body = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    // The stream keeps its own reference, so the body lives on.
    g_bytes_unref(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    const std::string content_type(served->content_type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // Also as a header, so that the page's own requests see the type; no policy headers are added.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    // The response takes over the headers, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace cobblestrand::desktop
