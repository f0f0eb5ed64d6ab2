#include "UserDefaults.h"

#include "platform/files/FileBytes.h"
#include "platform/files/FileDescriptor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <system_error>
#include <unistd.h>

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

    /** "<path>: <the system's text for errno>", as the shell's tools tell a file's failure. */
    Failure describeErrno (const std::filesystem::path& where)
    {
        return {where.string() + ": " + std::strerror (errno)};
    }

    /** Writes all the bytes; false (errno set) when the disk is full or the write fails. */
    bool writeAll (int fd, std::string_view bytes)
    {
        while (! bytes.empty())
        {
            auto wrote = ::write (fd, bytes.data(), bytes.size());
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            bytes.remove_prefix (static_cast<size_t> (wrote));
        }
        return true;
    }

    /**
        Replaces the file by one holding the bytes, or leaves it exactly as it was: the bytes go to
        a new file of a fresh name beside it (never one that is there already, which might be a
        pipe; readable by this user only), reach the disk, and only then take the file's name, so
        neither a full disk nor a crash leaves half a settings file. Returns why it failed, naming
        the folder when no file could be made in it and the settings file otherwise, or nothing.
    */
    std::optional<Failure> replaceFile (const std::filesystem::path& file, std::string_view bytes)
    {
        std::string temporary = file.string() + ".XXXXXX";
        FileDescriptor fd (::mkostemp (temporary.data(), O_CLOEXEC));
        if (fd.get() < 0)
            return describeErrno (file.parent_path());

        auto fail = [&]
        {
            auto failure = describeErrno (file); // before unlink can change errno
            ::unlink (temporary.c_str());
            return std::optional<Failure> (std::move (failure));
        };
        if (! writeAll (fd.get(), bytes) || ::fsync (fd.get()) != 0)
            return fail();
        if (::close (fd.release()) != 0)
            return fail();
        if (::rename (temporary.c_str(), file.c_str()) != 0)
            return fail();
        return std::nullopt;
    }
} // namespace

namespace
{
    /** Whether a name is one `replaceFile` gives its new file beside the settings file. */
    bool isWriteInProgressName (const std::string& name, const std::string& settingsName)
    {
        return name.size() == settingsName.size() + 7 && name.starts_with (settingsName + ".") &&
               std::all_of (name.end() - 6, name.end(), [] (char c) { return std::isalnum (static_cast<unsigned char> (c)); });
    }

    /** Removes the new files of writes a killed run never finished; only one program writes here. */
    void removeUnfinishedWrites (const std::filesystem::path& file)
    {
        std::error_code error;
        const auto settingsName = file.filename().string();
        for (std::filesystem::directory_iterator it (file.parent_path(), error), end; ! error && it != end; it.increment (error))
            if (isWriteInProgressName (it->path().filename().string(), settingsName) &&
                it->symlink_status (error).type() == std::filesystem::file_type::regular)
                ::unlink (it->path().c_str());
    }
} // namespace

UserDefaults::UserDefaults (std::filesystem::path file)
    : path (std::move (file))
{
    removeUnfinishedWrites (path);
    auto read = readRegularFileExplained (path, largestFile);
    if (read.missing() || read.error == std::errc::not_a_directory)
        return; // nothing there yet: the first write creates it
    if (! read.bytes)
    {
        readFailure = Failure{path.string() + " is there but could not be read: " + read.error.message()};
        return;
    }

    auto parsed = nlohmann::json::parse (*read.bytes, nullptr, false);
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
    if (newDefaults.is_object())
        defaults.update (newDefaults);
}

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

bool UserDefaults::set (std::string_view key, bool value)
{
    return store (key, value);
}
bool UserDefaults::set (std::string_view key, std::string value)
{
    return store (key, std::move (value));
}
bool UserDefaults::set (std::string_view key, double value)
{
    return store (key, value);
}

bool UserDefaults::set (std::string_view key, int value)
{
    return store (key, value);
}

bool UserDefaults::setData (std::string_view key, std::string_view bytes)
{
    return store (key, nlohmann::json{{dataKey, encodeBase64 (bytes)}});
}

bool UserDefaults::remove (std::string_view key)
{
    if (values.erase (std::string (key)) == 0 && ! damaged)
        return true;
    return write();
}

bool UserDefaults::setAll (const nlohmann::json& entries)
{
    bool changed = false;
    for (const auto& [key, value] : entries.items())
    {
        auto found = values.find (key);
        if (found != values.end() && *found == value)
            continue;
        values[key] = value;
        changed = true;
    }
    if (! changed && ! damaged)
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
    auto failure = readFailure; // its settings may still be good for another run, or another user: not replaced by ours
    if (! failure)
    {
        std::error_code error;
        std::filesystem::create_directories (path.parent_path(), error);
        failure = replaceFile (path, values.dump (2));
    }

    if (failure)
    {
        // The first failure of a run stands for the run: the ones after it change nothing.
        if (! failedWrites->has_value())
            failedWrites = std::move (failure);
        return false;
    }

    damaged = false;
    if (failedWrites->has_value())
        failedWrites = std::nullopt;
    return true;
}

Observation UserDefaults::observeWriteFailure (std::function<void (const std::optional<Failure>&)> observer)
{
    return failedWrites.observe (std::move (observer));
}

namespace SettingsMessages
{
    std::string notSaved (const Failure& failure)
    {
        return "Your settings could not be saved (" + failure.reason + "). Changes last until you quit.";
    }
} // namespace SettingsMessages
} // namespace tsh
