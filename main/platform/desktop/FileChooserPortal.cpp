#include "FileChooserPortal.h"
#include "SessionBus.h"

#include <gio/gio.h>

#include <atomic>
#include <random>
#include <thread>

namespace tsh
{
namespace
{
    constexpr auto portalName = "org.freedesktop.portal.Desktop";
    constexpr auto portalObject = "/org/freedesktop/portal/desktop";
    constexpr auto requestInterface = "org.freedesktop.portal.Request";

    /** The path the portal gives the request with this token: the sender's name without ':' and '.'. */
    std::string requestPath (const std::string& uniqueName, const std::string& token)
    {
        std::string sender;
        for (auto c : uniqueName)
            if (c != ':')
                sender += c == '.' ? '_' : c;
        return std::string (portalObject) + "/request/" + sender + "/" + token;
    }

    std::string newToken()
    {
        std::random_device random;
        return "tsh" + std::to_string (random()) + std::to_string (random());
    }

    GVariant* filterVariant (const std::pair<std::string, std::string>& filter)
    {
        GVariantBuilder patterns;
        g_variant_builder_init (&patterns, G_VARIANT_TYPE ("a(us)"));
        g_variant_builder_add (&patterns, "(us)", 0u, filter.second.c_str());
        return g_variant_new ("(sa(us))", filter.first.c_str(), &patterns);
    }

    /** The method's tuple: parent window, title and the options. */
    GVariant* arguments (const PortalQuestion& question, const std::string& token)
    {
        GVariantBuilder options;
        g_variant_builder_init (&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add (&options, "{sv}", "handle_token", g_variant_new_string (token.c_str()));
        g_variant_builder_add (&options, "{sv}", "modal", g_variant_new_boolean (TRUE));
        // A byte string ending in NUL, as the portal takes file names.
        if (! question.folder.empty())
            g_variant_builder_add (&options, "{sv}", "current_folder", g_variant_new_bytestring (question.folder.c_str()));
        if (question.kind == PortalQuestion::Kind::saveFile)
            g_variant_builder_add (&options, "{sv}", "current_name", g_variant_new_string (question.proposedName.c_str()));
        else
            g_variant_builder_add (&options, "{sv}", "multiple", g_variant_new_boolean (FALSE));
        if (question.kind == PortalQuestion::Kind::chooseFolder)
            g_variant_builder_add (&options, "{sv}", "directory", g_variant_new_boolean (TRUE));
        if (question.filter)
        {
            GVariantBuilder filters;
            g_variant_builder_init (&filters, G_VARIANT_TYPE ("a(sa(us))"));
            g_variant_builder_add_value (&filters, filterVariant (*question.filter));
            g_variant_builder_add (&options, "{sv}", "filters", g_variant_builder_end (&filters));
            g_variant_builder_add (&options, "{sv}", "current_filter", filterVariant (*question.filter));
        }
        return g_variant_new ("(ssa{sv})", question.parentWindow.c_str(), question.title.c_str(), &options);
    }

    PortalAnswer unavailable (std::optional<Failure> why)
    {
        return {PortalAnswer::Outcome::unavailable, {}, std::move (why)};
    }

    /** The Response signal's tuple (code, results) as an answer. */
    PortalAnswer readResponse (GVariant* parameters)
    {
        guint32 code = 2;
        GVariant* results = nullptr;
        g_variant_get (parameters, "(u@a{sv})", &code, &results);
        OwnedVariant owned (results);
        if (code == 1)
            return {PortalAnswer::Outcome::cancelled, {}, {}};
        if (code != 0)
            return unavailable (Failure{"the chooser ended without an answer"});
        const gchar** uris = nullptr;
        if (! g_variant_lookup (results, "uris", "^a&s", &uris) || uris == nullptr || uris[0] == nullptr)
        {
            g_free (uris);
            return unavailable (Failure{"the chooser answered no file"});
        }
        auto* path = g_filename_from_uri (uris[0], nullptr, nullptr);
        g_free (uris);
        if (path == nullptr)
            return unavailable (Failure{"the chooser answered a file that is not local"});
        PortalAnswer answer{PortalAnswer::Outcome::chosen, path, {}};
        g_free (path);
        return answer;
    }
} // namespace

/**
    The thread that asks: its own GLib main context, in which the method's reply and the Response
    signal are received; stopping wakes it and closes a chooser still shown.
*/
struct FileChooserPortal::Worker
{
    Worker (PortalQuestion asked, std::function<void (PortalAnswer)> reply)
        : question (std::move (asked))
        , answer (std::move (reply))
        , context (g_main_context_new())
        , cancellable (g_cancellable_new())
        , thread ([this] { run(); })
    {
    }

    ~Worker()
    {
        stopping = true;
        g_cancellable_cancel (cancellable);
        g_main_context_wakeup (context);
        thread.join();
        g_object_unref (cancellable);
        g_main_context_unref (context);
    }

    void run()
    {
        g_main_context_push_thread_default (context);
        auto outcome = ask();
        g_main_context_pop_thread_default (context);
        if (outcome)
            answer (std::move (*outcome));
    }

    /** No value when stopped before an answer. */
    std::optional<PortalAnswer> ask()
    {
        auto bus = SessionBus::connect();
        if (! bus)
            return unavailable (std::nullopt);
        if (! bus->hasOwner (portalName))
            return unavailable (std::nullopt);

        std::optional<PortalAnswer> response;
        const auto receive = [&response] (GVariant* parameters) { response = readResponse (parameters); };
        // Subscribed before asking, at the path the portal will use, so that no answer is missed.
        auto path = requestPath (bus->uniqueName(), newToken());
        const auto token = path.substr (path.rfind ('/') + 1);
        auto subscription = bus->subscribe ({portalName, path.c_str(), requestInterface}, "Response", receive);

        OwnedVariant reply;
        std::optional<Failure> failure;
        bool replied = false;
        callMethod (*bus, arguments (question, token), reply, failure, replied);
        // Stopping cancels the call, so its reply comes soon either way.
        while (! replied)
            g_main_context_iteration (context, TRUE);
        if (stopping)
            return std::nullopt;
        if (reply == nullptr)
            return unavailable (failure);

        // An older portal may choose another path; its answer comes there.
        const gchar* handle = nullptr;
        g_variant_get (reply.get(), "(&o)", &handle);
        if (handle != path)
        {
            path = handle;
            subscription = bus->subscribe ({portalName, path.c_str(), requestInterface}, "Response", receive);
        }
        while (! response && ! stopping)
            g_main_context_iteration (context, TRUE);
        if (! response)
            closeRequest (*bus, path);
        return response;
    }

    void callMethod (const SessionBus& bus, GVariant* tuple, OwnedVariant& reply, std::optional<Failure>& failure, bool& replied)
    {
        struct Pending
        {
            OwnedVariant& reply;
            std::optional<Failure>& failure;
            bool& replied;
        };
        const auto* method = question.kind == PortalQuestion::Kind::saveFile ? "SaveFile" : "OpenFile";
        // The method only starts the chooser and returns at once; the choice comes as the signal.
        g_dbus_connection_call (
            bus.connection(), portalName, portalObject, "org.freedesktop.portal.FileChooser", method, tuple,
            G_VARIANT_TYPE ("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 25'000, cancellable,
            [] (GObject* source, GAsyncResult* result, gpointer data)
            {
                auto* pending = static_cast<Pending*> (data);
                GError* error = nullptr;
                pending->reply.reset (g_dbus_connection_call_finish (G_DBUS_CONNECTION (source), result, &error));
                if (error != nullptr)
                    pending->failure = Failure{error->message};
                g_clear_error (&error);
                pending->replied = true;
                delete pending;
            },
            new Pending{reply, failure, replied});
    }

    /** Closes the chooser the portal still shows for a question nobody waits for. */
    static void closeRequest (const SessionBus& bus, const std::string& path)
    {
        bus.call ({portalName, path.c_str(), requestInterface}, "Close", nullptr, std::chrono::seconds (2));
    }

    const PortalQuestion question;
    const std::function<void (PortalAnswer)> answer;
    std::atomic<bool> stopping = false;
    GMainContext* context;
    GCancellable* cancellable;
    std::thread thread;
};

FileChooserPortal::FileChooserPortal (PortalQuestion question, Answered answered)
{
    worker = std::make_unique<Worker> (std::move (question), [this, answered = std::move (answered)] (PortalAnswer answer)
                                       { lifetime.post ([answered, answer = std::move (answer)] { answered (answer); }); });
}

FileChooserPortal::~FileChooserPortal()
{
    // The worker is stopped first: it posts through the guard, which must outlive it.
    worker.reset();
}
} // namespace tsh
