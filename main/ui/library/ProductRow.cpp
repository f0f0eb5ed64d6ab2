/*
 * Turns one row's state into visible cells and turns clicks back into calls on the screen's
 * actions. ProductRow::show stores the state, sets the texts and visibility of the child controls
 * and then places them in the shared table columns. The first cell is painted by ProductCellView,
 * where a single layout calculation feeds both the painting and the list of drawn texts, so the
 * two agree. Artwork, palette and actions are held by reference and must outlive the rows.
 */
#include "ProductRow.h"
#include "TableColumns.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/mascot/ReservedAreas.h"

namespace tsh
{
namespace
{
    constexpr int leadGap = 2; // between the first line and the category
    constexpr int iconGap = 8; // between an application icon and the name
    constexpr int brandWidth = 136, brandHeight = 27;

    // Rounds up, because a fractional font height cut to an integer would clip the line: 11.2
    // becomes 12.
    int lineHeight (const juce::Font& font)
    {
        return static_cast<int> (std::ceil (font.getHeight()));
    }

    // The result is in the row's own coordinates. Index 2, for example, starts at 146 + 6 + 90 + 6
    // = 248 and is 100 wide.
    juce::Rectangle<int> column (size_t index, int rowHeight)
    {
        return {TableColumns::left (index), 0, TableColumns::all[index].width, rowHeight};
    }
} // namespace

// Mouse clicks pass through the cell to whatever lies behind it, since it only displays.
ProductCellView::ProductCellView (const std::map<std::string, juce::Image>& images, const Palette& colours)
    : artwork (images)
    , palette (colours)
{
    setInterceptsMouseClicks (false, false);
}

void ProductCellView::show (const ProductCellState& state)
{
    current = state;
    setTitle (state.accessibilityLabel);
    repaint();
}

// Returns a pointer into the shared map, or null when the key has no artwork. It is looked up
// again for each layout and not kept, so a picture added to the map later is found at the next
// paint.
const juce::Image* ProductCellView::image() const
{
    auto found = artwork.find (current.artworkKey);
    return found != artwork.end() ? &found->second : nullptr;
}

// Stacks the lead line, a gap and the category into one block and centres that block vertically in
// the cell. A missing picture makes every kind of lead fall back to the plain name, because the
// later branches test the picture before the kind.
ProductCellView::Layout ProductCellView::layout() const
{
    const auto headline = TextStyle::headline(), caption = TextStyle::caption2();
    Layout result{current.lead == ProductLead::name ? nullptr : image(), {}, {}, {}};

    int leadHeight = lineHeight (headline);
    // An icon can make the lead line taller but not shorter than the name beside it, while a brand
    // picture has a fixed height.
    if (result.picture != nullptr)
        leadHeight = current.lead == ProductLead::brand ? brandHeight : std::max (current.iconSize, leadHeight);

    const auto blockHeight = leadHeight + leadGap + lineHeight (caption);
    auto area = getLocalBounds().withSizeKeepingCentre (getWidth(), blockHeight);
    result.lead = area.removeFromTop (leadHeight);
    area.removeFromTop (leadGap);
    result.category = area;

    if (result.picture != nullptr && current.lead == ProductLead::brand)
    {
        // Brand artwork replaces the name. It gets at most 136 of the cell's width, and the
        // emptied lead area tells drawnTexts to leave the name out.
        result.icon = result.lead.withWidth (std::min (brandWidth, result.lead.getWidth()));
        result.lead = {};
    }
    else if (result.picture != nullptr)
    {
        // The icon is cut from the left of the lead line, then the gap. With an icon size of 32
        // the name starts at x = 40.
        result.icon = result.lead.removeFromLeft (current.iconSize).withSizeKeepingCentre (current.iconSize, current.iconSize);
        result.lead.removeFromLeft (iconGap);
    }
    return result;
}

// The category is added last in every case. paint() relies on this order to pick the fonts.
std::vector<DrawnText> ProductCellView::drawnTexts() const
{
    const auto parts = layout();
    std::vector<DrawnText> texts;
    if (! parts.lead.isEmpty())
        texts.push_back ({current.name, palette.text, parts.lead});
    texts.push_back ({current.category, palette.secondaryText, parts.category});
    return texts;
}

void ProductCellView::paint (juce::Graphics& g)
{
    const auto parts = layout();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (parts.picture != nullptr)
    {
        const auto brand = current.lead == ProductLead::brand;
        g.drawImage (*parts.picture, parts.icon.toFloat(),
                     brand ? juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                           : juce::RectanglePlacement::centred);
    }

    const auto texts = drawnTexts();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // The last text is the category, even when it is the only one because a brand picture took
        // the name's place.
        const auto isCategory = i + 1 == texts.size();
        g.setColour (texts[i].colour);
        g.setFont (isCategory ? TextStyle::caption2() : TextStyle::headline());
        g.drawText (texts[i].text, texts[i].area, juce::Justification::centredLeft, true);
    }
}

// The static text role makes the cell one readable element, announced by the title that show()
// sets.
std::unique_ptr<juce::AccessibilityHandler> ProductCellView::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

ProductRow::ProductRow (const std::map<std::string, juce::Image>& artwork, const Palette& colours,
                        const LibraryActions& libraryActions)
    : palette (colours)
    , actions (libraryActions)
    , productView (artwork, colours)
{
    reserveForHubControls (*this);
    setFocusContainerType (FocusContainerType::focusContainer);

    // The children start hidden. The product and version cells are switched on just below and stay
    // on, while show() decides about the others.
    for (auto* child :
         std::initializer_list<juce::Component*>{&productView, &installedText, &downloadStatus, &download, &install, &uninstall})
        addChildComponent (child);
    for (auto* button : {&download, &install, &uninstall})
        focusByTabOnly (*button);
    productView.setVisible (true);
    installedText.setVisible (true);
    uninstall.setTooltip (uninstallHelp);
    // Progress texts such as "12.5 MB of 80 MB" need a second line in the narrow column.
    downloadStatus.setMaximumLines (3);

    // The buttons act on the state the row shows at the moment of the click.
    download.onClick = [this]
    {
        // An empty action is skipped, so a click without a handler does nothing. The flag passed
        // to fetch is the only difference between the two fetching buttons: false here, true for
        // install.
        if (current.download.kind == DownloadCell::resume && actions.resume)
            actions.resume (current.product.id);
        else if (current.download.grant && actions.fetch)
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

// Compares before touching any control, so an unchanged row causes no repaint. The return value
// lets the table count the rows that changed.
bool ProductRow::show (const ProductRowState& state)
{
    // Without shownOnce, a first state equal to a default-constructed one would be taken as
    // already shown and the controls would never be set up.
    if (shownOnce && state == current)
        return false;
    shownOnce = true;
    current = state;

    productView.show (state.productCell);
    installedText.setText (state.installedText, TextStyle::caption(), palette.text);

    const auto& cell = state.download;
    // The download column holds either a button or a text, depending on the kind. A kind in
    // neither group leaves the column blank, and the hidden control's text is cleared so that
    // nothing stale remains.
    const bool isButton =
        cell.kind == DownloadCell::download || cell.kind == DownloadCell::otherArchitecture || cell.kind == DownloadCell::resume;
    const bool isText = cell.kind == DownloadCell::status || cell.kind == DownloadCell::unavailable;
    download.setVisible (isButton);
    download.setButtonText (isButton ? cell.text : juce::String());
    download.setTitle (isButton ? cell.accessibilityLabel : juce::String());
    download.setTooltip (cell.kind == DownloadCell::resume ? resumeHelp : "");
    downloadStatus.setVisible (isText);
    downloadStatus.setText (isText ? cell.text : juce::String(), TextStyle::monospacedDigits (TextStyle::caption()),
                            cell.kind == DownloadCell::status ? palette.text : palette.secondaryText);
    downloadStatus.setAccessibilityLabel (cell.accessibilityLabel);

    install.setVisible (state.install.shown);
    install.setButtonText (state.install.text);
    install.setEnabled (state.install.enabled);

    uninstall.setVisible (state.uninstall.shown);
    uninstall.setEnabled (state.uninstall.enabled);
    uninstall.setTitle (state.uninstall.accessibilityLabel);

    // Called directly because button widths depend on their texts, and JUCE would not call it
    // while the row's own size stays the same.
    resized();
    return true;
}

// Fits the button to its text plus 16 pixels, capped at the column's width, and keeps it at the
// column's left edge. A 60 pixel text gives a width of 76, and a height of 20 in the 53 pixel cell
// puts the top at y = 16.
void ProductRow::placeButton (juce::TextButton& button, size_t index)
{
    auto cell = column (index, cellRowHeight);
    const auto width = std::min (cell.getWidth(), textWidth (TextStyle::control(), button.getButtonText()) + 16);
    button.setBounds (cell.withWidth (width).withSizeKeepingCentre (width, buttonHeight).withX (cell.getX()));
}

void ProductRow::resized()
{
    // Positions use cellRowHeight and not the row's full height, which leaves the last pixel row
    // free for the divider that the table draws.
    productView.setBounds (column (0, cellRowHeight).reduced (0, 6));
    installedText.setBounds (
        column (1, cellRowHeight).withSizeKeepingCentre (TableColumns::installed.width, lineHeight (TextStyle::caption()) + 2));
    downloadStatus.setBounds (column (2, cellRowHeight).reduced (0, 4));
    placeButton (download, 2);
    placeButton (install, 3);
    placeButton (uninstall, 4);
}
} // namespace tsh
