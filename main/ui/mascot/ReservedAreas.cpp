/*
 * Finds the marked views on a screen and answers two questions about them: which rectangles they
 * cover now, and which views can change that answer. The mark is a property on the component
 * itself, so no separate list has to be kept. Both answers walk the tree under the root first and
 * then the views its window lays over it. The first walk skips what is hidden or clipped away; the
 * second takes in hidden views too, since showing one changes the areas.
 */
#include "ReservedAreas.h"

#include <algorithm>

namespace tsh
{
namespace
{
    const juce::Identifier reservedProperty{"reservedForHubControls"};

    // `visibleInRoot` is the part of the root that the view's ancestors leave visible. With a list
    // covering y 100 to 300, a marked row from y 280 to 320 is reported as 280 to 300.
    void collect (const juce::Component& root, const juce::Component& view, juce::Rectangle<int> visibleInRoot,
                  std::vector<juce::Rectangle<double>>& areas)
    {
        if (! view.isVisible())
            return;

        const auto bounds = root.getLocalArea (&view, view.getLocalBounds());
        // A view that paints unclipped may show children outside its own bounds, so it hands on
        // its parent's clip unchanged.
        const auto clip = view.isPaintingUnclipped() ? visibleInRoot : visibleInRoot.getIntersection (bounds);

        if (isReservedForHubControls (view))
            if (auto seen = bounds.getIntersection (visibleInRoot); ! seen.isEmpty())
                areas.push_back (seen.toDouble());

        if (clip.isEmpty())
            return; // nothing below can be seen: rows scrolled out of the table
        for (auto* child : view.getChildren())
            collect (root, *child, clip, areas);
    }

    /** The views the root's window holds beside the branch that leads to the root. */
    std::vector<juce::Component*> laidOver (const juce::Component& root)
    {
        std::vector<juce::Component*> views;
        auto* window = root.getTopLevelComponent();
        // A root that is its own window has nothing laid over it; its children would otherwise be
        // collected a second time.
        if (window == &root)
            return views;
        for (auto* child : window->getChildren())
            if (child != &root && ! child->isParentOf (&root))
                views.push_back (child);
        return views;
    }

    void collectHolders (juce::Component& view, juce::Component& window, std::vector<juce::Component*>& holders)
    {
        // Climbs from a marked view to just below the window, since moving or hiding any holder
        // moves or hides the marked view. Two marked rows share their list, so a view already
        // noted is skipped.
        if (isReservedForHubControls (view))
            for (auto* c = &view; c != nullptr && c != &window; c = c->getParentComponent())
                if (std::find (holders.begin(), holders.end(), c) == holders.end())
                    holders.push_back (c);
        for (auto* child : view.getChildren())
            collectHolders (*child, window, holders);
    }
} // namespace

void reserveForHubControls (juce::Component& view)
{
    view.getProperties().set (reservedProperty, true);
}

bool isReservedForHubControls (const juce::Component& view)
{
    // A view that was never marked has no such property, and the empty value converts to false.
    return static_cast<bool> (view.getProperties()[reservedProperty]);
}

std::vector<juce::Rectangle<double>> reservedAreas (const juce::Component& root)
{
    std::vector<juce::Rectangle<double>> areas;
    for (auto* child : root.getChildren())
        collect (root, *child, root.getLocalBounds(), areas);
    for (auto* overlay : laidOver (root))
        collect (root, *overlay, root.getLocalBounds(), areas);
    return areas;
}

std::vector<juce::Component*> viewsHoldingReservedAreas (juce::Component& root)
{
    auto& window = *root.getTopLevelComponent();
    // The root and its window always: a new child of either can be a new marked view.
    std::vector<juce::Component*> holders{&root};
    // The climb in collectHolders stops before the window, so the window is added here, unless it
    // is the root and already listed.
    if (&window != &root)
        holders.push_back (&window);
    collectHolders (root, window, holders);
    for (auto* overlay : laidOver (root))
        collectHolders (*overlay, window, holders);
    return holders;
}
} // namespace tsh
