#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tsh
{
/**
    The user-defaults store: one settings file in the user's config folder, read once at start and
    written through on every change. A missing key reads as its registered default, and a missing
    Boolean as false. A damaged file (not a JSON object) is left as it is until the next write; the
    program starts with defaults instead. A file that is there but cannot be read (a folder, pipe or
    device in its place, one far too large, one this user may not read) is never written over:
    changes then live in memory only and every write reports why. Nothing ever waits on the file.
*/
class UserDefaults
{
public:
    explicit UserDefaults (std::filesystem::path file);

    /** "$XDG_CONFIG_HOME/tindle-sounds-hub/settings.json", or under "~/.config" when that is unset. */
    static std::filesystem::path standardFile();

    const std::filesystem::path& file() const { return path; }
    bool loadedDamagedFile() const { return damaged; }

    /** Whether a file was there that could not be read, so that nothing is written over it. */
    bool keepsUnreadableFile() const { return unreadable; }

    /** Far above anything the program stores (the largest is a catalogue of at most 1 MiB, as base64). */
    static constexpr size_t largestFile = 16 << 20;

    /** Values used for keys that have never been written; they are not stored. */
    void registerDefaults (const nlohmann::json& defaults);

    bool contains (std::string_view key) const;
    bool boolFor (std::string_view key) const;
    std::optional<std::string> stringFor (std::string_view key) const;
    std::optional<double> numberFor (std::string_view key) const;
    std::optional<std::string> dataFor (std::string_view key) const;

    bool set (std::string_view key, bool value);
    bool set (std::string_view key, const char* value) { return set (key, std::string (value)); }
    bool set (std::string_view key, std::string value);
    bool set (std::string_view key, double value);
    bool set (std::string_view key, int value);
    bool setData (std::string_view key, std::string_view bytes);
    bool remove (std::string_view key);

    /** The reason the last write failed, or empty after a successful one. */
    const std::string& lastWriteError() const { return writeError; }

private:
    const nlohmann::json* lookup (std::string_view key) const;
    bool store (std::string_view key, nlohmann::json value);
    bool write();

    std::filesystem::path path;
    nlohmann::json values = nlohmann::json::object();
    nlohmann::json defaults = nlohmann::json::object();
    bool damaged = false;
    bool unreadable = false;
    std::string readError; // why an unreadable file was not read
    std::string writeError;
};
} // namespace tsh
