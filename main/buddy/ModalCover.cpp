/*
 * Searches JUCE's modal stack for a component that covers a view, passing over those whose own
 * property set carries the exemption flag.
 */
#include "ModalCover.h"

namespace tn::ui
{
namespace
{
    const juce::Identifier besideMascotProperty{"letsTheMascotRun"};

    bool letsMascotRun (const juce::Component& modal)
    {
        return static_cast<bool> (modal.getProperties()[besideMascotProperty]);
    }
} // namespace

void letMascotRunBeside (juce::Component& modal)
{
    modal.getProperties().set (besideMascotProperty, true);
}

juce::Component* coveringModal (const juce::Component& view)
{
    auto& modals = *juce::ModalComponentManager::getInstance();
    // A modal that contains the view does not cover it, so a mascot inside a sheet keeps running.
    for (int i = 0; i < modals.getNumModalComponents(); ++i)
        if (auto* modal = modals.getModalComponent (i);
            modal != nullptr && modal != &view && ! modal->isParentOf (&view) && ! letsMascotRun (*modal))
            return modal;
    return nullptr;
}
} // namespace tn::ui
