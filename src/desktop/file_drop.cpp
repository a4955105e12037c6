/*
 * Turns GTK's drag signals on the web view into the page's enter, over, drop and leave events. GTK
 * delivers paths asynchronously, so on_motion and on_drop only ask for them and on_data reports
 * them, with the DragSequence deciding what each delivery means. The pointer position is kept in
 * between for that report. A leave is held back for a moment, since a drop may follow it.
 */
#include "desktop/file_drop.h"

namespace cobblestrand::desktop {
namespace {

shell::Json position(double x, double y) { return {{"x", x}, {"y", y}}; }

// Entries that are not local files, such as a dragged web link, have no path and are skipped, so
// the list may be empty. It is also empty when the selection holds no URIs.
std::vector<std::string> paths_of(GtkSelectionData* data) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (path != nullptr) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    return paths;
}

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

}  // namespace

FileDrop::FileDrop(GtkWidget* web_view, shell::EventPlugin& events) : events_(events) {
    static const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // No default behaviour is requested from GTK, so the handlers below must themselves answer the
    // motion, fetch the data and finish the drag.
    gtk_drag_dest_set(
        web_view, static_cast<GtkDestDefaults>(0), kTargets, G_N_ELEMENTS(kTargets),
        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    // The handlers get `this` as a plain pointer, so the object must outlive the view's signals.
    g_signal_connect(web_view, "drag-motion", G_CALLBACK(on_motion), this);
    g_signal_connect(web_view, "drag-leave", G_CALLBACK(on_leave), this);
    g_signal_connect(web_view, "drag-drop", G_CALLBACK(on_drop), this);
    g_signal_connect(web_view, "drag-data-received", G_CALLBACK(on_data), this);
}

void FileDrop::enter(const std::vector<std::string>& paths, double x, double y) {
    events_.emit(shell::kDragEnterEvent, {{"paths", paths}, {"position", position(x, y)}});
}

void FileDrop::over(double x, double y) {
    events_.emit(shell::kDragOverEvent, {{"position", position(x, y)}});
}

void FileDrop::drop(const std::vector<std::string>& paths, double x, double y) {
    events_.emit(shell::kDragDropEvent, {{"paths", paths}, {"position", position(x, y)}});
}

void FileDrop::leave() { events_.emit(shell::kDragLeaveEvent, nullptr); }

void FileDrop::pointer_at(gint x, gint y) {
    if (pending_leave_ != 0) {
        g_source_remove(pending_leave_);
        pending_leave_ = 0;
    }
    x_ = x;
    y_ = y;
}

gboolean FileDrop::on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer self) {
    auto* drop = static_cast<FileDrop*>(self);
    drop->pointer_at(x, y);
    if (drop->sequence_.motion(context) == shell::DragSequence::Motion::AskForPaths) {
        gtk_drag_get_data(widget, context, uri_list(), time);  // the paths for "enter"
    } else {
        drop->over(x, y);
    }
    // Without this status the source would take the position as one that refuses the drop.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;  // the web view's own drop handling stays out
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer self) {
    auto* drop = static_cast<FileDrop*>(self);
    // This signal has no return value to stop it with, so the emission is stopped by name to keep
    // the view's own handler out.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    if (!drop->sequence_.inside() || drop->pending_leave_ != 0) {
        return;
    }
    // If a drop comes 5 ms after the leave, pointer_at removes this timer and the page sees only
    // the drop. If nothing comes within 50 ms, the page is told of the leave.
    drop->pending_leave_ = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* self_drop = static_cast<FileDrop*>(data);
            // Cleared first: the source ends with this call, and pointer_at must not remove an id
            // that is gone.
            self_drop->pending_leave_ = 0;
            if (self_drop->sequence_.leave()) {
                self_drop->leave();
            }
            return G_SOURCE_REMOVE;
        },
        drop);
}

gboolean FileDrop::on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                           gpointer self) {
    auto* drop = static_cast<FileDrop*>(self);
    drop->pointer_at(x, y);
    // Recorded before the request, so that the paths it brings can be told from those asked for by
    // on_motion.
    drop->sequence_.drop(context);
    gtk_drag_get_data(widget, context, uri_list(), time);
    return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                       GtkSelectionData* data, guint, guint time, gpointer self) {
    auto* drop = static_cast<FileDrop*>(self);
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    switch (drop->sequence_.paths_arrived(context)) {
        case shell::DragSequence::Answer::Drop:
            drop->drop(paths_of(data), drop->x_, drop->y_);
            // The drag ends only here, once the paths are read. FALSE tells the source not to
            // delete its files, even when it offered a move.
            gtk_drag_finish(context, TRUE, FALSE, time);
            break;
        case shell::DragSequence::Answer::Enter:
            drop->enter(paths_of(data), drop->x_, drop->y_);
            break;
        case shell::DragSequence::Answer::Ignore:
            break;
    }
}

}  // namespace cobblestrand::desktop
