// Files dragged over and dropped on the window reach the page as the four drag-and-drop events,
// with full paths, instead of the web view's own handling of the drop.
#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "shell/drag_sequence.h"
#include "shell/event_plugin.h"

namespace cobblestrand::desktop {

class FileDrop {
  public:
    FileDrop(GtkWidget* web_view, shell::EventPlugin& events);
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

    void enter(const std::vector<std::string>& paths, double x, double y);
    void over(double x, double y);
    void drop(const std::vector<std::string>& paths, double x, double y);
    void leave();

  private:
    // The pointer is still (or again) over the view: a leave waiting to be reported is called off.
    void pointer_at(gint x, gint y);
    static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                              guint time, gpointer self);
    static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
    static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer self);
    static void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                        GtkSelectionData* data, guint info, guint time, gpointer self);

    shell::EventPlugin& events_;
    shell::DragSequence sequence_;
    guint pending_leave_ = 0;  // GTK reports a leave just before each drop: wait a moment
    double x_ = 0;
    double y_ = 0;
};

}  // namespace cobblestrand::desktop
