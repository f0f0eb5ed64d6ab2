/*
 * Turns the two stored flags into one start action, reading the sign-out flag first so that it
 * decides when both are set.
 */
#include "SessionFlags.h"
#include "platform/desktop/UserDefaults.h"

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
