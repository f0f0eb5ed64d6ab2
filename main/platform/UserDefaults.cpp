/*
 * Keeps settings as one JSON object in memory and mirrors it to a file. Typed readers go through a
 * lookup that tries written values first and registered defaults second, then check the JSON type
 * themselves. Setters change the object in memory and then rewrite the whole file, so a failed
 * write returns false while the new value stays readable.
 */
#include "UserDefaults.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tsh
{
namespace
{
    // Raw bytes are kept as base64 inside a one-key object so they round-trip byte-exactly.
    constexpr const char* dataKey = "base64";

    std::string encodeBase64 (std::string_view bytes)
    {
        return juce::Base64::toBase64 (bytes.data(), bytes.size()).toStdString();
    }

    std::optional<std::string> decodeBase64 (const std::string& text)
    {
        juce::MemoryOutputStream out;
        if (! juce::Base64::convertFromBase64 (out, juce::String (text)))
            return std::nullopt;
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }
} // namespace

UserDefaults::UserDefaults (std::filesystem::path file) : path (std::move (file))
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return;

    std::stringstream text;
    text << in.rdbuf();

    // With exceptions turned off, bad text gives a discarded value. Valid JSON that is not an
    // object, such as [1], counts as damaged too, and the values stay an empty object.
    auto parsed = nlohmann::json::parse (text.str(), nullptr, false);
    if (parsed.is_discarded() || ! parsed.is_object())
    {
        damaged = true;
        return;
    }
    values = std::move (parsed);
}

std::filesystem::path UserDefaults::standardFile()
{
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is passed over just like an unset one, so "conf" leads to HOME.
    if (auto* config = std::getenv ("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
        base = config;
    else if (auto* home = std::getenv ("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path (home) / ".config";
    else
        base = std::filesystem::temp_directory_path();

    return base / "tindle-sounds-hub" / "settings.json";
}

void UserDefaults::registerDefaults (const nlohmann::json& newDefaults)
{
    // Merges by top-level key: a later registration replaces an earlier default of the same name.
    if (newDefaults.is_object())
        defaults.update (newDefaults);
}

// The pointer refers into one of the two objects, so use it before either changes. A written value
// hides the default even when its type is wrong: "yes" written over a default of true makes
// boolFor give false.
const nlohmann::json* UserDefaults::lookup (std::string_view key) const
{
    const std::string name (key);
    if (auto found = values.find (name); found != values.end())
        return &*found;
    if (auto found = defaults.find (name); found != defaults.end())
        return &*found;
    return nullptr;
}

bool UserDefaults::contains (std::string_view key) const
{
    // Looks at written values only; a key with just a default gives false.
    return values.contains (std::string (key));
}

bool UserDefaults::boolFor (std::string_view key) const
{
    auto* value = lookup (key);
    if (value == nullptr)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    return false;
}

std::optional<std::string> UserDefaults::stringFor (std::string_view key) const
{
    auto* value = lookup (key);
    if (value == nullptr || ! value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> UserDefaults::numberFor (std::string_view key) const
{
    auto* value = lookup (key);
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_boolean())
        return value->get<bool>() ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::dataFor (std::string_view key) const
{
    auto* value = lookup (key);
    if (value == nullptr || ! value->is_object())
        return std::nullopt;

    auto encoded = value->find (dataKey);
    if (encoded == value->end() || ! encoded->is_string())
        return std::nullopt;
    return decodeBase64 (encoded->get<std::string>());
}

bool UserDefaults::set (std::string_view key, bool value) { return store (key, value); }
bool UserDefaults::set (std::string_view key, std::string value) { return store (key, std::move (value)); }
bool UserDefaults::set (std::string_view key, double value) { return store (key, value); }

// Without this overload, a call with an int would be ambiguous between bool and double.
bool UserDefaults::set (std::string_view key, int value) { return store (key, value); }

bool UserDefaults::setData (std::string_view key, std::string_view bytes)
{
    // The bytes "Hi" are stored as {"base64": "SGk="}, the shape dataFor expects.
    return store (key, nlohmann::json { { dataKey, encodeBase64 (bytes) } });
}

bool UserDefaults::remove (std::string_view key)
{
    // Removing an absent key needs no write, unless the loaded file was damaged: then the write
    // goes ahead and replaces it.
    if (values.erase (std::string (key)) == 0 && ! damaged)
        return true;
    return write();
}

bool UserDefaults::store (std::string_view key, nlohmann::json value)
{
    values[std::string (key)] = std::move (value);
    return write();
}

bool UserDefaults::write()
{
    std::error_code error;
    // An error here is not checked, because a missing folder makes opening the temporary file fail
    // below.
    std::filesystem::create_directories (path.parent_path(), error);

    // Write beside the file and rename over it, so a crash never leaves half a settings file.
    auto temporary = path;
    temporary += ".writing";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << values.dump (2);
        // Closing flushes the buffer, so a late failure such as a full disk shows in the check
        // that follows.
        out.close();
        if (! out)
        {
            writeError = "could not write " + temporary.string();
            std::filesystem::remove (temporary, error);
            return false;
        }
    }

    std::filesystem::rename (temporary, path, error);
    if (error)
    {
        // Take the message first, since the removal below overwrites the error.
        writeError = error.message();
        std::filesystem::remove (temporary, error);
        return false;
    }

    damaged = false;
    writeError.clear();
    return true;
}
} // namespace tsh
