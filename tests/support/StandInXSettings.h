#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace tsh::test
{
/**
    A stand-in XSETTINGS manager on the X display (DISPLAY), as the desktop's settings daemon
    would be: it owns the screen's _XSETTINGS_S0 selection on a window of its own, announces itself
    to the root window and publishes its settings in that window's _XSETTINGS_SETTINGS property.
    Its own connection to the server: others see its changes as any other client's.
*/
class StandInXSettings
{
public:
    using Value = std::variant<std::int32_t, std::string>;

    /** Takes the selection and publishes the settings; throws when there is no display. */
    explicit StandInXSettings (std::map<std::string, Value> settings = {});
    /** Ends as a daemon that quits ends: its window goes, and with it the selection. */
    ~StandInXSettings();

    StandInXSettings (const StandInXSettings&) = delete;
    StandInXSettings& operator= (const StandInXSettings&) = delete;

    /** Changes one setting and rewrites the property, as a settings panel makes the daemon do. */
    void set (const std::string& name, Value value);
    /** Rewrites the property with these bytes exactly (a malformed property, for instance). */
    void publishRaw (const std::string& bytes);

    /** The property's bytes for these settings, in the byte order asked for. */
    static std::string encode (const std::map<std::string, Value>& settings, std::uint32_t serial, bool bigEndian = false);

private:
    void publish();

    struct Connection;
    std::unique_ptr<Connection> connection;
    std::map<std::string, Value> values;
    std::uint32_t serial = 0;
};
} // namespace tsh::test
