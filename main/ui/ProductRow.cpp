/*
 * Shows one product as a table row: a painted product cell, two text cells and up to three
 * buttons. show() takes a complete state, stores it, passes the parts to the child components and
 * lays them out again. The button callbacks read the stored state when clicked, so they follow
 * each later show() without being set again. The product cell paints itself from its own part of
 * the state, while positions come from the shared table columns.
 */
#include "ProductRow.h"
#include "ReservedAreas.h"
#include "TableColumns.h"

namespace tsh
{
namespace
{
    constexpr int leadGap = 2;   // between the first line and the category
    constexpr int iconGap = 8;   // between an application icon and the name
    constexpr int brandWidth = 136, brandHeight = 27;

    int lineHeight (const juce::Font& font) { return static_cast<int> (std::ceil (font.getHeight())); }

    juce::Rectangle<int> column (size_t index, int rowHeight)
    {
        return { TableColumns::left (index), 0, TableColumns::all[index].width, rowHeight };
    }
} // namespace

ProductCellView::ProductCellView (const std::map<std::string, juce::Image>& images, const Palette& colours)
    : artwork (images), palette (colours)
{
    // Clicks pass through the cell to the row behind it.
    setInterceptsMouseClicks (false, false);
}

void ProductCellView::show (const ProductCellState& state)
{
    current = state;
    setTitle (state.accessibilityLabel);
    repaint();
}

// Gives null when the map has no picture for the key. The pointer leads into the map, so use it
// within one paint and do not store it.
const juce::Image* ProductCellView::image() const
{
    auto found = artwork.find (current.artworkKey);
    return found != artwork.end() ? &found->second : nullptr;
}

void ProductCellView::paint (juce::Graphics& g)
{
    const auto headline = TextStyle::headline(), caption = TextStyle::caption2();
    // A product led by its name never looks for a picture; one led by a brand or icon falls back
    // to the name when its picture is missing.
    const auto* picture = current.lead == ProductLead::name ? nullptr : image();

    int leadHeight = lineHeight (headline);
    if (picture != nullptr)
        leadHeight = current.lead == ProductLead::brand ? brandHeight : std::max (current.iconSize, leadHeight);

    const auto blockHeight = leadHeight + leadGap + lineHeight (caption);
    // The lead and the category are centred as one block. A brand with a 13 pixel caption makes 27
    // + 2 + 13 = 42, so in a 64 pixel view the block starts at 11.
    auto area = getLocalBounds().withSizeKeepingCentre (getWidth(), blockHeight);
    auto lead = area.removeFromTop (leadHeight);
    area.removeFromTop (leadGap);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (picture != nullptr && current.lead == ProductLead::brand)
    {
        // The brand box is at most 136 wide and shrinks with a narrower cell; the picture keeps
        // its proportions and sits at the left, so it lines up with the category below.
        g.drawImage (*picture, lead.withWidth (std::min (brandWidth, lead.getWidth())).toFloat(),
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    }
    else
    {
        if (picture != nullptr)
        {
            auto icon = lead.removeFromLeft (current.iconSize).withSizeKeepingCentre (current.iconSize, current.iconSize);
            g.drawImage (*picture, icon.toFloat(), juce::RectanglePlacement::centred);
            lead.removeFromLeft (iconGap);
        }
        g.setColour (palette.text);
        g.setFont (headline);
        g.drawText (current.name, lead, juce::Justification::centredLeft, true);
    }

    g.setColour (palette.secondaryText);
    g.setFont (caption);
    g.drawText (current.category, area, juce::Justification::centredLeft, true);
}

std::unique_ptr<juce::AccessibilityHandler> ProductCellView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

ProductRow::ProductRow (const std::map<std::string, juce::Image>& artwork, const Palette& colours, const LibraryActions& libraryActions)
    : palette (colours), actions (libraryActions), productView (artwork, colours)
{
    reserveForHubControls (*this);
    setFocusContainerType (FocusContainerType::focusContainer);

    // The children are added hidden. The product cell and the installed text are shown for good
    // just below, and show() decides about the others.
    for (auto* child : std::initializer_list<juce::Component*> { &productView, &installedText, &downloadStatus, &download, &install, &uninstall })
        addChildComponent (child);
    productView.setVisible (true);
    installedText.setVisible (true);
    uninstall.setTooltip (uninstallHelp);
    // Progress texts such as "12.5 MB of 80 MB" need a second line in the narrow column.
    downloadStatus.setMaximumLines (3);

    // The buttons act on the state the row shows at the moment of the click.
    download.onClick = [this]
    {
        // Without a grant the click does nothing. The second argument tells the two buttons apart:
        // false here, true for install.
        if (current.download.grant && actions.fetch)
            actions.fetch (*current.download.grant, false);
    };
    install.onClick = [this]
    {
        if (current.install.grant && actions.fetch)
            actions.fetch (*current.install.grant, true);
    };
    uninstall.onClick = [this]
    {
        if (actions.uninstall)
            actions.uninstall (current.product);
    };
}

// Returns true when the row took over a new state, false when it already showed this one.
bool ProductRow::show (const ProductRowState& state)
{
    // The flag lets the very first state through even when it equals the default one; otherwise
    // the children would never be filled.
    if (shownOnce && state == current)
        return false;
    shownOnce = true;
    current = state;

    productView.show (state.productCell);
    installedText.setText (state.installedText, TextStyle::caption(), palette.text);

    const auto& cell = state.download;
    // The button and the status text share a column, and no kind sets both flags, so at most one
    // is visible. A kind in neither group leaves the column empty.
    const bool isButton = cell.kind == DownloadCell::download || cell.kind == DownloadCell::otherArchitecture;
    const bool isText = cell.kind == DownloadCell::status || cell.kind == DownloadCell::unavailable;
    download.setVisible (isButton);
    download.setButtonText (isButton ? cell.text : juce::String());
    download.setTitle (isButton ? cell.accessibilityLabel : juce::String());
    downloadStatus.setVisible (isText);
    downloadStatus.setText (isText ? cell.text : juce::String(), TextStyle::caption(),
                            cell.kind == DownloadCell::status ? palette.text : palette.secondaryText);
    downloadStatus.setAccessibilityLabel (cell.accessibilityLabel);

    install.setVisible (state.install.shown);
    install.setButtonText (state.install.text);
    install.setEnabled (state.install.enabled);

    uninstall.setVisible (state.uninstall.shown);
    uninstall.setEnabled (state.uninstall.enabled);
    uninstall.setTitle (state.uninstall.accessibilityLabel);

    // Button widths depend on the texts just set, and the row's own size may not have changed, so
    // the layout has to be run by hand.
    resized();
    return true;
}

// Sizes a button to its label plus 16 pixels, but no wider than the column, and keeps it at the
// column's left edge. In a column of 110, a label of 70 gives 86 and a label of 100 is held to
// 110.
void ProductRow::placeButton (juce::TextButton& button, size_t index)
{
    auto cell = column (index, cellRowHeight);
    const auto width = std::min (cell.getWidth(), textWidth (TextStyle::control(), button.getButtonText()) + 16);
    button.setBounds (cell.withWidth (width).withSizeKeepingCentre (width, buttonHeight).withX (cell.getX()));
}

void ProductRow::resized()
{
    productView.setBounds (column (0, cellRowHeight).reduced (0, 6));
    installedText.setBounds (column (1, cellRowHeight).withSizeKeepingCentre (TableColumns::installed.width, lineHeight (TextStyle::caption()) + 2));
    downloadStatus.setBounds (column (2, cellRowHeight).reduced (0, 4));
    placeButton (download, 2);
    placeButton (install, 3);
    placeButton (uninstall, 4);
}
} // namespace tsh
