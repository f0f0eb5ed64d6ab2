// tindle-hub-web: the program's web view on WebKitGTK, as a separate process.
//
// It holds web views that are never shown (in an off-screen window) on one persistent website
// data store, and speaks the protocol of webprotocol/WebProtocol.h: commands and events on the
// socket it is started with as standard input and output. It is an adapter only: policy decisions
// are deferred until the program answers them, script results and store answers are passed on as
// they come, and nothing typed into a page (script arguments, form values) is ever written
// anywhere by this process.
//
// usage: tindle-hub-web --data FOLDER

#include "Helper.h"
#include "webprotocol/Overloaded.h"

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace tsh::webhelper
{
namespace
{
    /** The program's socket; -1 until it is taken off the standard streams. */
    int channel = -1;

    /**
        Moves the program's socket off standard input and output, which then read and write
        /dev/null: WebKit's own processes inherit the standard streams, and must never hold the
        program's socket (nor keep it open once this process has ended).
    */
    bool takeChannel()
    {
        channel = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        const int nothing = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
        const bool moved =
            channel >= 0 && nothing >= 0 && ::dup2 (nothing, STDIN_FILENO) >= 0 && ::dup2 (nothing, STDOUT_FILENO) >= 0;
        if (nothing >= 0)
            ::close (nothing);
        return moved;
    }
} // namespace

/** Writes one event line; the program reads them in order on its message thread. */
void emit (const wire::Event& event)
{
    auto line = wire::encode (event);
    size_t written = 0;
    while (written < line.size())
    {
        auto n = ::write (channel, line.data() + written, line.size() - written);
        if (n <= 0)
            std::exit (0); // the program is gone: nothing is left to serve
        written += static_cast<size_t> (n);
    }
}

std::string text (const char* value)
{
    return value != nullptr ? value : "";
}

namespace
{
    void downloadStarted (WebKitWebContext*, WebKitDownload* download, gpointer)
    {
        // Navigations answered "download" are not adopted by the program: nothing is written.
        webkit_download_cancel (download);
    }

    /** Runs a command for a view the program made; commands for other views are dropped. */
    template <typename Command>
    void forView (Helper& helper, const Command& command, void (*run) (View&, const Command&))
    {
        if (auto* view = helper.existingView (command.view))
            run (*view, command);
    }

    void handle (Helper& helper, const wire::Command& command)
    {
        std::visit (
            wire::Overloaded{
                [&] (const wire::NewView& c) { newView (helper, c.view); },
                [&] (const wire::CloseView& c) { helper.views.erase (c.view); },
                [&] (const wire::Answer& c) { answerDecision (helper, c); },
                [&] (const wire::ListCookies& c) { listCookies (helper, c); },
                [&] (const wire::ClearData& c) { clearData (helper, c); },
                // Answered from the main loop: a helper that answers is alive, however slow its pages.
                [&] (const wire::Ping& c) { emit (wire::PongEvent{c.id}); },
                [&] (const wire::Quit&) { gtk_main_quit(); },
                [&] (const wire::Load& c) { forView (helper, c, load); },
                [&] (const wire::LoadAction& c) { forView (helper, c, loadAction); },
                [&] (const wire::Stop& c) { forView (helper, c, stop); },
                [&] (const wire::Evaluate& c) { forView (helper, c, evaluate); },
                [&] (const wire::Call& c) { forView (helper, c, call); },
            },
            command);
    }

    gboolean inputReady (GIOChannel*, GIOCondition, gpointer data)
    {
        auto& helper = *static_cast<Helper*> (data);
        char buffer[65536];
        auto n = ::read (channel, buffer, sizeof (buffer));
        // The program closed its end, or stopped speaking the protocol: end with it.
        if (n <= 0 || ! helper.input.append ({buffer, static_cast<size_t> (n)}))
        {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        }
        while (auto line = helper.input.nextLine())
            if (auto command = wire::decodeCommand (*line))
                handle (helper, *command);
        return G_SOURCE_CONTINUE;
    }
} // namespace
} // namespace tsh::webhelper

int main (int argc, char** argv)
{
    using namespace tsh::webhelper;

    std::string folder;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--data")
            folder = argv[i + 1];
    if (folder.empty())
    {
        std::cerr << "usage: tindle-hub-web --data FOLDER\n";
        return 2;
    }
    if (! takeChannel())
    {
        std::cerr << "tindle-hub-web: no channel to the program\n";
        return 2;
    }
    // The views are never shown, so WebKit's renderer need not share its frames through GPU
    // buffers (DMA-BUF): that renderer sets up Mesa's software renderer once more in this process
    // for nothing, about 5 MiB. (Turning GTK's own OpenGL off as well, GDK_GL=disable, saved 1 MiB
    // more but kept a page's form aimed at a new window from being sent.) Set before GTK starts.
    g_setenv ("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);
    if (! gtk_init_check (&argc, &argv))
    {
        std::cerr << "tindle-hub-web: no display\n";
        return 3;
    }

    Helper helper;
    auto dataFolder = folder + "/data";
    auto cacheFolder = folder + "/cache";
    helper.data = webkit_website_data_manager_new ("base-data-directory", dataFolder.c_str(), "base-cache-directory",
                                                   cacheFolder.c_str(), nullptr);
    // A certificate that does not verify fails the load (the view's load-failed), whatever this
    // WebKit's default: a page over such a connection would see the session's cookies and the
    // details typed into its form.
    webkit_website_data_manager_set_tls_errors_policy (helper.data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    helper.context = webkit_web_context_new_with_website_data_manager (helper.data);
    // The views are never shown and load one small page at a time: no page cache to keep.
    webkit_web_context_set_cache_model (helper.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    auto* cookies = webkit_website_data_manager_get_cookie_manager (helper.data);
    auto cookieFile = folder + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage (cookies, cookieFile.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_cookie_manager_set_accept_policy (cookies, WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
    g_signal_connect (helper.context, "download-started", G_CALLBACK (downloadStarted), nullptr);

    auto* input = g_io_channel_unix_new (channel);
    g_io_add_watch (input, static_cast<GIOCondition> (G_IO_IN | G_IO_HUP | G_IO_ERR), inputReady, &helper);

    emit (wire::Ready{});
    gtk_main();

    helper.views.clear();
    return 0;
}
