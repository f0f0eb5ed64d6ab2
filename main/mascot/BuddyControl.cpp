#include "BuddyControl.h"

#include "platform/desktop/UserDefaults.h"

#include <cmath>
#include <limits>

namespace tsh
{
BuddyControl::BuddyControl (UserDefaults& defaults)
    : store (defaults)
{
    store.registerDefaults (
        {{enabledKey, true}, {instrumentsKey, true}, {singingKey, true}, {activityKey, 1}, {volumeKey, 75}, {sizeKey, 100}});
    // Every key is stored from the first launch on, in one write: one per key made the first
    // launch wait for eight whole-file writes before its window.
    readStoredSettings();
    store.setAll ({{enabledKey, enabled.get()},
                   {instrumentsKey, instruments.get()},
                   {singingKey, singing.get()},
                   {reduceMotionKey, reduced.get()},
                   {closeUpKey, closeUp.get()},
                   {activityKey, activity.get()},
                   {volumeKey, volume.get()},
                   {sizeKey, size.get()}});
    writeBack();
}

void BuddyControl::writeBack()
{
    // A write that fails is told by the store (UserDefaults::writeFailure); the setting lives on in memory.
    auto flag = [this] (Published<bool>& setting, const char* key)
    { ownObservations.push_back (setting.observe ([this, key] (bool value) { store.set (key, value); })); };
    auto integer = [this] (Published<int>& setting, const char* key)
    { ownObservations.push_back (setting.observe ([this, key] (int value) { store.set (key, value); })); };

    flag (enabled, enabledKey);
    flag (instruments, instrumentsKey);
    flag (singing, singingKey);
    flag (reduced, reduceMotionKey);
    flag (closeUp, closeUpKey);
    integer (activity, activityKey);
    integer (volume, volumeKey);
    integer (size, sizeKey);
}

void BuddyControl::readStoredSettings()
{
    enabled = store.boolFor (enabledKey);
    instruments = store.boolFor (instrumentsKey);
    singing = store.boolFor (singingKey);
    reduced = store.boolFor (reduceMotionKey);
    closeUp = store.boolFor (closeUpKey);
    // Taken as stored: the bar offers only valid values. Only a number no 32-bit integer can
    // hold (the file edited by hand) is limited to the bar's range.
    activity = storedInteger (activityKey, 0, 2);
    volume = storedInteger (volumeKey, 0, 100);
    size = storedInteger (sizeKey, 50, 300);
}

int BuddyControl::storedInteger (const char* key, int lowest, int highest) const
{
    // Truncating first lets 2147483647.5 pass the range test as 2147483647. A number that fits is
    // returned even outside the given range: a stored volume of 250.9 gives 250, while 1e12 gives
    // 100 and -1e12 gives 0.
    const auto number = std::trunc (store.numberFor (key).value_or (0.0));
    constexpr auto smallest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto largest = static_cast<double> (std::numeric_limits<int>::max());
    if (number < smallest || number > largest)
        return number < 0 ? lowest : highest;
    return static_cast<int> (number);
}

void BuddyControl::apply (const BuddyStageLink& host, bool systemMotion) const
{
    if (host.configure != nullptr)
        host.configure (host.view, enabled ? 1 : 0, instruments ? 1 : 0, singing ? 1 : 0, activity, volume, size,
                        (reduced || systemMotion) ? 1 : 0, closeUp ? 1 : 0);
    if (host.resize != nullptr)
        host.resize (host.view);
}

void BuddyControl::play (std::int32_t action)
{
    settings = false;
    // The locked pointer keeps the link alive until the call returns, even if its owner lets go of
    // it meanwhile.
    if (auto host = stage.lock(); host != nullptr && host->play != nullptr)
        host->play (host->view, action);
}

std::vector<Observation> BuddyControl::observeChanges (std::function<void()> changed)
{
    auto call = [shared = std::make_shared<std::function<void()>> (std::move (changed))] (const auto&) { (*shared)(); };
    return {settings.observe (call), enabled.observe (call), instruments.observe (call),
            singing.observe (call),  reduced.observe (call), closeUp.observe (call),
            activity.observe (call), volume.observe (call),  size.observe (call)};
}
} // namespace tsh
