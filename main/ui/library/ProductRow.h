#pragma once

#include "LibraryActions.h"
#include "library/ProductRowState.h"
#include "ui/controls/TextCell.h"
#include "ui/look/HubLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace tsh
{
/** The first cell of a row: the product's name or artwork over its category, one accessible element. */
class ProductCellView final : public juce::Component
{
public:
    ProductCellView (const std::map<std::string, juce::Image>& artwork, const Palette&);

    void show (const ProductCellState&);
    const ProductCellState& state() const { return current; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The name (unless artwork stands in for it) and the category. */
    std::vector<DrawnText> drawnTexts() const;

private:
    struct Layout
    {
        const juce::Image* picture;
        juce::Rectangle<int> lead, icon, category;
    };
    const juce::Image* image() const;
    Layout layout() const;

    const std::map<std::string, juce::Image>& artwork;
    const Palette& palette;
    ProductCellState current;
};

/**
    One row of the library table: product, installed version, download, install / update and
    uninstall cells. It draws a `ProductRowState` and calls the screen's actions; it decides nothing.
*/
class ProductRow final : public juce::Component
{
public:
    static constexpr int cellRowHeight = 53;
    static constexpr int height = cellRowHeight + 1; // and the divider under it, drawn by the table
    static constexpr int buttonHeight = 20;

    ProductRow (const std::map<std::string, juce::Image>& artwork, const Palette&, const LibraryActions&);

    /** Shows the state; returns false (and touches nothing) when it is what the row shows already. */
    bool show (const ProductRowState&);
    const ProductRowState& state() const { return current; }

    ProductCellView& productCell() { return productView; }
    TextCell& installedCell() { return installedText; }
    TextCell& downloadText() { return downloadStatus; }
    juce::TextButton& downloadButton() { return download; }
    juce::TextButton& installButton() { return install; }
    juce::TextButton& uninstallButton() { return uninstall; }

    void resized() override;

private:
    void placeButton (juce::TextButton&, size_t column);

    const Palette& palette;
    const LibraryActions& actions;
    ProductRowState current;
    bool shownOnce = false;

    ProductCellView productView;
    TextCell installedText;
    TextCell downloadStatus;
    juce::TextButton download, install, uninstall{"Uninstall"};
};
} // namespace tsh
