#pragma once

#include "LibraryActions.h"
#include "ProductRow.h"
#include "library/LibraryListing.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tsh
{
/** The column headings over the rows, pinned to the top of the table while it scrolls. */
class ColumnHeadings final : public juce::Component
{
public:
    explicit ColumnHeadings (const Palette&);

    /** 8 points above and below headings that wrap onto two lines where a column is too narrow. */
    int preferredHeight() const;

    std::vector<TextCell*> headings();
    /** The palette it was given changed: the headings take its colours. */
    void paletteChanged();
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    const Palette& palette;
    std::vector<std::unique_ptr<TextCell>> cells;
};

/**
    The scrolling table: headings, then the empty-state text or the sections with their rows.
    Rows are kept per product and reused, so a change repaints only the rows whose state changed.
*/
class ProductTable final : public juce::Viewport
{
public:
    static constexpr int sectionHeadingHeight = 30;
    static constexpr int emptyTextHeight = 40;

    ProductTable (const std::map<std::string, juce::Image>& artwork, const Palette&, const LibraryActions&);

    /** Shows the body; row states are asked for only for the products shown. */
    void show (const TableBody&, const std::function<ProductRowState (const Product&)>& rowState);

    /**
        The palette it was given changed: the rows are dropped, to be made again by the next
        show(), and the texts take the new colours.
    */
    void paletteChanged();

    /** Shows the state of only these products' rows (those in the table); the list stays as it is. */
    void showRows (const std::vector<std::string>& productIds, const std::function<ProductRowState (const Product&)>& rowState);

    /** Called whenever the visible part moved (scrolling) or the layout changed. */
    std::function<void()> onLayoutChanged;

    // What the table shows, for tests and the snapshot checks.
    ColumnHeadings& headings() { return columnHeadings; }
    TextCell* emptyText() { return emptyState.isVisible() ? &emptyState : nullptr; }
    std::vector<TextCell*> sectionHeadings();
    std::vector<ProductRow*> rows();
    ProductRow* row (const std::string& productId);

    /** How many rows changed what they show in the last call of show(). */
    int rowsRedrawnLastTime() const { return redrawn; }

    void visibleAreaChanged (const juce::Rectangle<int>&) override;
    /** A control reached by Tab is scrolled into view, below the pinned headings. */
    void focusOfChildComponentChanged (FocusChangeType) override;

private:
    struct Entry
    {
        std::string heading;   // a section heading, or
        std::string productId; // a product row
        bool operator== (const Entry&) const = default;
    };

    /** Holds the rows; draws the table's background and the dividers under the rows across its width. */
    class Content final : public juce::Component
    {
    public:
        explicit Content (const Palette& colours)
            : palette (colours)
        {
        }
        void paint (juce::Graphics&) override;

    private:
        const Palette& palette;
    };

    void layOut();
    ProductRow& rowFor (const Product&);

    const std::map<std::string, juce::Image>& artwork;
    const Palette& palette;
    const LibraryActions& actions;

    Content content;
    ColumnHeadings columnHeadings;
    TextCell emptyState;
    std::vector<std::unique_ptr<TextCell>> sectionCells;
    std::map<std::string, std::unique_ptr<ProductRow>> rowCache;
    std::vector<Entry> entries;
    int redrawn = 0;
    bool laidOut = false;
};
} // namespace tsh
