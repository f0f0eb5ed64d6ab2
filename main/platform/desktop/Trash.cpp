#include "Trash.h"

#include <gio/gio.h>

#include <memory>

namespace tsh
{
namespace
{
    struct ObjectUnref
    {
        void operator() (gpointer object) const { g_object_unref (object); }
    };
    struct ErrorFree
    {
        void operator() (GError* error) const { g_error_free (error); }
    };
} // namespace

std::optional<Failure> moveToTrash (const std::vector<std::filesystem::path>& items)
{
    std::optional<Failure> errors;

    for (const auto& item : items)
    {
        std::unique_ptr<GFile, ObjectUnref> file (g_file_new_for_path (item.c_str()));
        GError* rawError = nullptr;
        if (g_file_trash (file.get(), nullptr, &rawError))
            continue;

        std::unique_ptr<GError, ErrorFree> error (rawError);
        if (error == nullptr || error->message == nullptr || *error->message == '\0')
            continue; // a failure without a text says nothing the second scan will not show

        if (errors)
            errors->reason += "\n" + std::string (error->message);
        else
            errors = Failure{error->message};
    }
    return errors;
}
} // namespace tsh
