// The view of the window without its page, as GTK draws it.
#include "desktop/page_away_view.h"

namespace cobblestrand::desktop {
namespace {

// Both the cover's widget name and the selector in the style sheet; the rules apply only while the
// two agree.
constexpr std::string_view kCoverName = "cobblestrand-page-away";

// In the page's dark theme (ui/src/styles/index.css): the window's background, the page's
// foreground for the headline and a muted one for the line below it.
std::string page_away_css(const std::string& background) {
    // The style sheet is installed for the whole screen, so each rule starts from this name to
    // leave other widgets alone. `background` is inserted as it stands and must be a valid CSS
    // colour.
    const std::string cover = "#" + std::string(kCoverName);
    return cover + " { background-color: " + background + "; }\n" + cover +
           " .headline { color: #e4f1ef; font-size: 17px; font-weight: 600; }\n" + cover +
           " .detail { color: #9fb6ba; font-size: 14px; }\n";
}

GtkWidget* centred_label(const char* style_class) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 80);
    gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
    gtk_style_context_add_class(gtk_widget_get_style_context(label), style_class);
    // Shown one by one, because the cover is left out of gtk_widget_show_all and its children with
    // it.
    gtk_widget_show(label);
    return label;
}

}  // namespace

// Expects a bare code such as interface_language returns. Anything else, "de-AT" included, gets
// the English text.
PageAwayText page_away_text(std::string_view language) {
    if (language == "de") {
        return {"Die Ansicht wurde unerwartet beendet",
                "Sie startet neu. Deine geöffneten Dateien und ihre Änderungen sind sicher."};
    }
    if (language == "fr") {
        return {"L’affichage s’est arrêté de façon inattendue",
                "Il redémarre. Vos fichiers ouverts et leurs modifications sont en sécurité."};
    }
    if (language == "es") {
        return {"La vista se detuvo inesperadamente",
                "Se está reiniciando. Tus archivos abiertos y sus cambios están a salvo."};
    }
    return {"The view stopped unexpectedly",
            "It is starting again. Your open files and their edits are safe."};
}

// Puts the web view at the bottom of an overlay and a hidden cover above it. The cover is an event
// box because that has a window of its own, which can paint a background and takes the clicks
// meant for the page below. The labels stay empty until show() fills them.
PageAwayView::PageAwayView(WebKitWebView* view, const std::string& background, Observer observer)
    : overlay_(gtk_overlay_new()),
      cover_(gtk_event_box_new()),
      headline_(centred_label("headline")),
      detail_(centred_label("detail")),
      observer_(std::move(observer)) {
    gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view));

    GtkWidget* lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_widget_set_halign(lines, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(lines, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_start(lines, 32);
    gtk_widget_set_margin_end(lines, 32);
    gtk_box_pack_start(GTK_BOX(lines), headline_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lines), detail_, FALSE, FALSE, 0);
    gtk_widget_show(lines);
    gtk_container_add(GTK_CONTAINER(cover_), lines);
    gtk_widget_set_name(cover_, std::string(kCoverName).c_str());
    // The whole window, over the web view; shown only while the page is away.
    gtk_widget_set_halign(cover_, GTK_ALIGN_FILL);
    gtk_widget_set_valign(cover_, GTK_ALIGN_FILL);
    // Otherwise a gtk_widget_show_all on the window would uncover this at start-up, with empty
    // labels.
    gtk_widget_set_no_show_all(cover_, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), cover_);

    GtkCssProvider* provider = gtk_css_provider_new();
    if (gtk_css_provider_load_from_data(provider, page_away_css(background).c_str(), -1, nullptr)) {
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(overlay_),
                                                  GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // The screen holds its own reference once the provider is added; if loading failed, this frees
    // it.
    g_object_unref(provider);
}

// Sets the text anew on each call, so a language changed since the last time takes effect. The
// texts go in before the cover appears, so it never shows old ones.
void PageAwayView::show(std::string_view language) {
    const PageAwayText text = page_away_text(language);
    gtk_label_set_text(GTK_LABEL(headline_), std::string(text.headline).c_str());
    gtk_label_set_text(GTK_LABEL(detail_), std::string(text.detail).c_str());
    gtk_widget_show(cover_);
    // The observer is optional and gets the same text as the labels, after the cover has been
    // shown. hide() does not call it.
    if (observer_) {
        observer_(text);
    }
}

void PageAwayView::hide() { gtk_widget_hide(cover_); }

}  // namespace cobblestrand::desktop
