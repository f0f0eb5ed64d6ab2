// webview-reference: the least a never-shown WebKitGTK web view holds, for bench-memory to
// measure beside the web helper: GTK, one web context on a data folder of its own with the
// document-viewer cache model, and one view without hardware acceleration in an off-screen
// window, showing an empty page. It runs until it is ended.
#include <webkit2/webkit2.h>

#include <string>

int main (int argc, char** argv)
{
    if (! gtk_init_check (&argc, &argv))
        return 3;

    const std::string folder = std::string (g_get_user_data_dir()) + "/webview-reference";
    auto* data = webkit_website_data_manager_new ("base-data-directory", (folder + "/data").c_str(), "base-cache-directory",
                                                  (folder + "/cache").c_str(), nullptr);
    auto* context = webkit_web_context_new_with_website_data_manager (data);
    webkit_web_context_set_cache_model (context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    auto* view = WEBKIT_WEB_VIEW (g_object_new (WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    webkit_settings_set_hardware_acceleration_policy (webkit_web_view_get_settings (view),
                                                      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    auto* window = gtk_offscreen_window_new();
    gtk_window_set_default_size (GTK_WINDOW (window), 1000, 720);
    gtk_container_add (GTK_CONTAINER (window), GTK_WIDGET (view));
    gtk_widget_show_all (window);
    webkit_web_view_load_html (view, "", "about:blank");

    gtk_main();
    return 0;
}
