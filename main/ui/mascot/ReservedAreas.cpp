#include "ReservedAreas.h"

namespace tsh
{
namespace
{
    const juce::Identifier reservedProperty{"reservedForHubControls"};

    void collect (const juce::Component& root, const juce::Component& view, juce::Rectangle<int> visibleInRoot,
                  std::vector<juce::Rectangle<double>>& areas)
    {
        if (! view.isVisible())
            return;

        const auto bounds = root.getLocalArea (&view, view.getLocalBounds());
        const auto clip = view.isPaintingUnclipped() ? visibleInRoot : visibleInRoot.getIntersection (bounds);

        if (isReservedForHubControls (view))
            if (auto seen = bounds.getIntersection (visibleInRoot); ! seen.isEmpty())
                areas.push_back (seen.toDouble());

        if (clip.isEmpty())
            return; // nothing below can be seen: rows scrolled out of the table
        for (auto* child : view.getChildren())
            collect (root, *child, clip, areas);
    }
} // namespace

void reserveForHubControls (juce::Component& view)
{
    view.getProperties().set (reservedProperty, true);
}

bool isReservedForHubControls (const juce::Component& view)
{
    return static_cast<bool> (view.getProperties()[reservedProperty]);
}

std::vector<juce::Rectangle<double>> reservedAreas (const juce::Component& root)
{
    std::vector<juce::Rectangle<double>> areas;
    for (auto* child : root.getChildren())
        collect (root, *child, root.getLocalBounds(), areas);
    return areas;
}
} // namespace tsh
