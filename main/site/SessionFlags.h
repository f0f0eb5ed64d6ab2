#pragma once

namespace tsh
{
class UserDefaults;

/** The two persisted flags by which a launch decides what to do with the saved site session. */
namespace SessionFlags
{
    /** Set when the account library loaded; the saved session is believed valid. */
    inline constexpr const char* rememberAccount = "TindleHubRememberedSession";
    /** Set while a sign-out has not yet confirmed that the website data was cleared. */
    inline constexpr const char* logoutPending = "TindleHubClearingSession";
} // namespace SessionFlags

enum class SavedSessionStart
{
    clearInterruptedSignOut,
    restoreLibrary,
    staySignedOut
};

/** An interrupted sign-out wins over a remembered session: clearing is never skipped. */
SavedSessionStart savedSessionStart (const UserDefaults&);
} // namespace tsh
