#include "HubAlerts.h"
#include "platform/threads/MessageThread.h"

namespace tsh
{
void HubAlerts::show (const std::string& title, const std::string& message, juce::Component& window, const Palette& palette)
{
    auto alert = std::make_unique<WindowAlert> (juce::String::fromUTF8 (title.c_str()), juce::String::fromUTF8 (message.c_str()),
                                                window, palette);
    // The raw pointer stays good after the unique_ptr moves into the list, because the alert
    // itself keeps its place on the heap.
    auto* shownAlert = alert.get();
    alert->panel().onDismiss = [this, shownAlert] { dismiss (*shownAlert); };
    open.push_back (std::move (alert));
    shownAlert->begin();
}

void HubAlerts::dismiss (WindowAlert& alert)
{
    alert.end();
    auto found = std::find_if (open.begin(), open.end(), [&] (const auto& entry) { return entry.get() == &alert; });
    if (found == open.end())
        return;
    // Dismissed from its own button: it is deleted on a later turn, after that click has returned.
    auto closing = std::move (*found);
    open.erase (found);
    deleteOnLaterTurn (std::move (closing));
}

void HubAlerts::closeAll()
{
    for (auto& alert : open)
        alert->end();
    open.clear();
}

std::vector<WindowAlert*> HubAlerts::shown() const
{
    std::vector<WindowAlert*> result;
    for (const auto& alert : open)
        result.push_back (alert.get());
    return result;
}
} // namespace tsh
