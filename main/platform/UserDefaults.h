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
    Boolean as false. A damaged or unreadable file is left as it is until the next write; the
    program starts with defaults instead.
*/
class UserDefaults
{
public:
    explicit UserDefaults (std::filesystem::path file);

    /** "$XDG_CONFIG_HOME/tindle-sounds-hub/settings.json", or under "~/.config" when that is unset. */
    static std::filesystem::path standardFile();

    const std::filesystem::path& file() const { return path; }
    bool loadedDamagedFile() const { return damaged; }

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
    std::string writeError;
};
} // namespace tsh
