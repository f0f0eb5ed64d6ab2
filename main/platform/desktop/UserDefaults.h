#pragma once

#include "platform/threads/Failure.h"
#include "platform/threads/Published.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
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
    changes then live in memory only and every write fails. Nothing ever waits on the file.

    A write that fails keeps the change in memory; the program goes on with it. Its callers need
    not look at what each write returns: `writeFailure` tells once when writes begin to fail, and
    the controller shows that in the message line (`SettingsMessages::notSaved`).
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
    bool keepsUnreadableFile() const { return readFailure.has_value(); }

    /** Far above anything the program stores (the largest is a catalogue of at most 1 MiB, as base64). */
    static constexpr size_t largestFile = 16 << 20;

    /** Values used for keys that have never been written; they are not stored. */
    void registerDefaults (const nlohmann::json& defaults);

    bool contains (std::string_view key) const;
    bool boolFor (std::string_view key) const;
    std::optional<std::string> stringFor (std::string_view key) const;
    std::optional<double> numberFor (std::string_view key) const;
    std::optional<std::string> dataFor (std::string_view key) const;

    // Each write stores the change and writes the whole file: true when it reached the file,
    // false when it lives in memory only (writeFailure says why).
    bool set (std::string_view key, bool value);
    bool set (std::string_view key, const char* value) { return set (key, std::string (value)); }
    bool set (std::string_view key, std::string value);
    bool set (std::string_view key, double value);
    bool set (std::string_view key, int value);
    bool setData (std::string_view key, std::string_view bytes);
    bool remove (std::string_view key);
    /** Stores every key of the object at once: one write, and none when each already holds its value. */
    bool setAll (const nlohmann::json& entries);

    /**
        Why writes fail, from the first of a run of failed writes: set by a write that fails after
        one that succeeded (or as the first write), kept unchanged while the writes after it fail
        too, and emptied by the next write that succeeds. So it changes, and its observers hear,
        once when writing begins to fail and once when it works again.
    */
    const std::optional<Failure>& writeFailure() const { return failedWrites.get(); }
    [[nodiscard]] Observation observeWriteFailure (std::function<void (const std::optional<Failure>&)>);

private:
    const nlohmann::json* lookup (std::string_view key) const;
    bool store (std::string_view key, nlohmann::json value);
    bool write();

    std::filesystem::path path;
    nlohmann::json values = nlohmann::json::object();
    nlohmann::json defaults = nlohmann::json::object();
    bool damaged = false;
    std::optional<Failure> readFailure; // why a file that is there could not be read
    Published<std::optional<Failure>> failedWrites;
};

namespace SettingsMessages
{
    /** "Your settings could not be saved (<reason>). Changes last until you quit." */
    std::string notSaved (const Failure&);
} // namespace SettingsMessages
} // namespace tsh
