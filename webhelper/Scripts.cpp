// The helper's scripts: a script in the page's own world, or an asynchronous function body with
// named arguments in an isolated world; each answer goes to the program as it comes.
#include "Helper.h"

namespace tsh::webhelper
{
namespace
{
    using nlohmann::json;

    // What a script's callback needs once the script ends. It holds the view's number, not a
    // pointer, because the view may be closed while the script runs. It is allocated when the
    // script starts and freed by the callback.
    struct ScriptCall
    {
        Helper& helper;
        long view;
        long id;
    };

    // Sorts a value into undefined, text or JSON. JavaScript's null isn't undefined: it takes the
    // last path and arrives as a JSON null with the second flag clear.
    tsh::ScriptResult scriptValue (JSCValue* value)
    {
        if (value == nullptr || jsc_value_is_undefined (value))
            return {true, true, {}, {}};
        if (jsc_value_is_string (value))
        {
            // WebKit hands over a newly allocated string, so it is copied into the result before
            // being freed.
            auto* chars = jsc_value_to_string (value);
            tsh::ScriptResult result{true, false, text (chars), {}};
            g_free (chars);
            return result;
        }
        auto* encoded = jsc_value_to_json (value, 0);
        // A value with no JSON form, such as a function, gives a null pointer here and is reported
        // as JSON null. Parsing runs with exceptions off, so none can unwind through the C code
        // that called back.
        tsh::ScriptResult result{true, false, encoded != nullptr ? json::parse (encoded, nullptr, false) : json(), {}};
        g_free (encoded);
        return result;
    }

    /** Reports a script's value or error for a view that still exists; takes ownership of both. */
    void reportScriptResult (const ScriptCall& call, JSCValue* value, GError* error)
    {
        tsh::ScriptResult result;
        if (error != nullptr)
        {
            result = {false, false, {}, text (error->message)};
            g_error_free (error);
        }
        else
        {
            result = scriptValue (value);
        }
        if (value != nullptr)
            g_object_unref (value);
        // Looked up only now, after both arguments are released, so a view closed in the meantime
        // costs no leak and simply gets no event.
        if (call.helper.existingView (call.view) != nullptr)
            emit (wire::ResultEvent{call.view, call.id, std::move (result)});
    }

    void scriptFinished (GObject* source, GAsyncResult* asyncResult, gpointer data)
    {
        // Takes back the pointer handed over at the start, so the call record is freed on return.
        std::unique_ptr<ScriptCall> call (static_cast<ScriptCall*> (data));
        GError* error = nullptr;
        auto* value = webkit_web_view_evaluate_javascript_finish (WEBKIT_WEB_VIEW (source), asyncResult, &error);
        reportScriptResult (*call, value, error);
    }

    // Differs from scriptFinished only in its finish function, which must be the partner of the
    // one that started the script.
    void asyncCallFinished (GObject* source, GAsyncResult* asyncResult, gpointer data)
    {
        std::unique_ptr<ScriptCall> call (static_cast<ScriptCall*> (data));
        GError* error = nullptr;
        auto* value = webkit_web_view_call_async_javascript_function_finish (WEBKIT_WEB_VIEW (source), asyncResult, &error);
        reportScriptResult (*call, value, error);
    }

    /** Named arguments as WebKit takes them: text, numbers; Booleans as 0 or 1 (it refuses Booleans). */
    GVariant* argumentsVariant (const json& arguments)
    {
        GVariantBuilder builder;
        // The type is fixed up front, so arguments that aren't an object, or an empty one, still
        // end as a valid empty dictionary.
        g_variant_builder_init (&builder, G_VARIANT_TYPE ("a{sv}"));
        if (arguments.is_object())
        {
            for (auto& [name, value] : arguments.items())
            {
                // Integers must be tested before numbers in general, since is_number() holds for
                // both and 2 would otherwise go as a double. Null, arrays and objects go as their
                // JSON text: [1,2] reaches the script as the string "[1,2]".
                GVariant* variant = nullptr;
                if (value.is_string())
                    variant = g_variant_new_string (value.get_ref<const std::string&>().c_str());
                else if (value.is_boolean())
                    variant = g_variant_new_int32 (value.get<bool>() ? 1 : 0);
                else if (value.is_number_integer())
                    variant = g_variant_new_int64 (value.get<long>());
                else if (value.is_number())
                    variant = g_variant_new_double (value.get<double>());
                else
                    variant = g_variant_new_string (value.dump().c_str());
                // The builder takes over the new variant's floating reference, so nothing is
                // released here.
                g_variant_builder_add (&builder, "{sv}", name.c_str(), variant);
            }
        }
        return g_variant_builder_end (&builder);
    }

} // namespace

// The first null pointer after the length is the world's name and selects the page's own world, so
// the script sees the page's variables. No cancellable is passed; the answer comes later through
// scriptFinished.
void evaluate (View& view, const wire::Evaluate& command)
{
    webkit_web_view_evaluate_javascript (view.web, command.script.c_str(), static_cast<gssize> (command.script.size()), nullptr,
                                         nullptr, nullptr, scriptFinished, new ScriptCall{view.helper, view.id, command.id});
}

// The text is a function body whose parameters are the named arguments: "return [a, b];" uses a
// and b directly. In the named world it shares the page's document but not its script variables.
void call (View& view, const wire::Call& command)
{
    webkit_web_view_call_async_javascript_function (view.web, command.body.c_str(), static_cast<gssize> (command.body.size()),
                                                    argumentsVariant (command.arguments), command.world.c_str(), nullptr, nullptr,
                                                    asyncCallFinished, new ScriptCall{view.helper, view.id, command.id});
}

} // namespace tsh::webhelper
