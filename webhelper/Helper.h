#pragma once

// The web helper's own pieces: its views and the state they share. One process, one GTK main
// loop: nothing here is touched from another thread.

#include "webprotocol/LineFramer.h"
#include "webprotocol/WebProtocol.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tsh::webhelper
{
namespace wire = webprotocol;

/** Writes one event line; the program reads them in order on its message thread. Ends the helper when the program is gone. */
void emit (const wire::Event&);

/** A C string as text, empty for none. */
std::string text (const char* value);

/** A GObject reference, released when it goes. */
template <typename Object>
struct Ref
{
    Object* object = nullptr;

    Ref() = default;
    explicit Ref (Object* taken)
        : object (taken)
    {
    }
    Ref (Ref&& other) noexcept
        : object (std::exchange (other.object, nullptr))
    {
    }
    Ref& operator= (Ref&& other) noexcept
    {
        std::swap (object, other.object);
        return *this;
    }
    ~Ref()
    {
        if (object != nullptr)
            g_object_unref (object);
    }
};

struct Helper;

/** One never-shown web view in an off-screen window, and the state of its current load. */
struct View
{
    Helper& helper;
    long id = 0;
    GtkWidget* window = nullptr;
    WebKitWebView* web = nullptr;
    long loadGeneration = 0; // which load a time-out belongs to
    bool committed = false;  // the current load has committed
    bool failed = false;     // the current load has failed (no "finished" follows)
    bool timedOut = false;   // the current load was stopped by its time-out
    bool warming = false;    // a blank page starts the web content process before the first real load; unreported
    /** The latest new-window action's request, kept so the program can have it loaded as it was. */
    long newWindowDecision = 0;
    Ref<WebKitURIRequest> newWindowRequest;

    View (Helper& h, long viewId)
        : helper (h)
        , id (viewId)
    {
    }
    ~View();
};

/** Everything the helper holds: the persistent website data, the views and the decisions waiting for the program. */
struct Helper
{
    WebKitWebContext* context = nullptr;
    WebKitWebsiteDataManager* data = nullptr;
    std::map<long, std::unique_ptr<View>> views;
    std::map<long, std::pair<long, WebKitPolicyDecision*>> decisions; // id -> (view, decision)
    long nextDecision = 1;
    /** The program's commands, framed into lines as they arrive. */
    wire::LineFramer input;

    View* viewFor (WebKitWebView* web)
    {
        for (auto& [id, view] : views)
            if (view->web == web)
                return view.get();
        return nullptr;
    }

    View* existingView (long id)
    {
        auto found = views.find (id);
        return found != views.end() ? found->second.get() : nullptr;
    }
};

// Views (Views.cpp): made, loaded, stopped; their policy decisions wait for the program.
void newView (Helper&, long id);
void answerDecision (Helper&, const wire::Answer&);
void load (View&, const wire::Load&);
void loadAction (View&, const wire::LoadAction&);
void stop (View&, const wire::Stop&);

// Scripts (Scripts.cpp): run in the page's world or in an isolated one, answered when they end.
void evaluate (View&, const wire::Evaluate&);
void call (View&, const wire::Call&);

// The website data store (Store.cpp).
void listCookies (Helper&, const wire::ListCookies&);
void clearData (Helper&, const wire::ClearData&);
} // namespace tsh::webhelper
