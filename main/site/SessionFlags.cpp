/*
 * Picks how a launch starts from two saved flags, testing the pending sign-out first; with neither
 * flag set it stays signed out.
 */
#include "SessionFlags.h"
#include "platform/UserDefaults.h"

namespace tsh
{
SavedSessionStart savedSessionStart (const UserDefaults& defaults)
{
    if (defaults.boolFor (SessionFlags::logoutPending))
        return SavedSessionStart::clearInterruptedSignOut;
    if (defaults.boolFor (SessionFlags::rememberAccount))
        return SavedSessionStart::restoreLibrary;
    return SavedSessionStart::staySignedOut;
}
} // namespace tsh
