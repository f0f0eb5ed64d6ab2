#pragma once

#include "DesktopPreferences.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tsh
{
/**
    The settings an XSETTINGS manager (the desktop's settings daemon on X: xsettingsd,
    xfsettingsd, gnome-settings-daemon's X part) publishes on its window, by name: whole numbers
    and texts; colours are not kept (nothing here reads one).
*/
class XSettingsValues
{
public:
    using Value = std::variant<std::int32_t, std::string>;

    std::optional<std::int32_t> integer (const std::string& name) const;
    std::optional<std::string> text (const std::string& name) const;

    void set (std::string name, Value value) { values[std::move (name)] = std::move (value); }
    bool empty() const { return values.empty(); }
    bool operator== (const XSettingsValues&) const = default;

private:
    std::map<std::string, Value> values;
};

/**
    The settings in the bytes of an _XSETTINGS_SETTINGS property, in either byte order. A property
    cut short or otherwise malformed gives the settings read before the fault.
*/
XSettingsValues parseXSettings (std::string_view bytes);

/**
    The appearance in XSETTINGS' words: "Gtk/ApplicationPreferDarkTheme" 1 is a dark preference,
    "Net/ThemeName" is the GTK theme, "Gtk/EnableAnimations" 0 turns animations off.
*/
DesktopInterfaceValues interfaceValuesFrom (const XSettingsValues&);

/** The settings the X display's manager publishes now; none without a display or a manager. */
XSettingsValues readXSettings();

/**
    Follows the XSETTINGS manager of the default screen of the X display (DISPLAY) over a
    connection of its own: the manager's property changes, a manager that goes and one that comes
    later. Not thread-safe: one thread uses it.
*/
class XSettingsWatch
{
public:
    /** None when there is no X display to follow. */
    static std::unique_ptr<XSettingsWatch> open();
    ~XSettingsWatch();

    XSettingsWatch (const XSettingsWatch&) = delete;
    XSettingsWatch& operator= (const XSettingsWatch&) = delete;

    /** The settings as last read; empty while no manager runs. */
    const XSettingsValues& values() const { return current; }

    /** Readable when the display has something to say: call dispatch() then. */
    int fileDescriptor() const;

    /**
        Takes every event that arrived and reads the settings again where they changed. False once
        the display has gone: nothing more will come.
    */
    bool dispatch();

private:
    struct Connection;
    explicit XSettingsWatch (std::unique_ptr<Connection>);
    void findManager();
    void readManagerProperty();

    std::unique_ptr<Connection> connection;
    XSettingsValues current;
};
} // namespace tsh
