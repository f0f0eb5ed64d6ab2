/*
 * Shows the product list as a scrolling column of reusable rows under headings that stay in place.
 * ProductTable::show brings each listed row's state up to date, and runs layOut only when the
 * sequence of headings and rows or the empty text's visibility has changed. Rows live in a cache
 * by product id, and the entries list gives their order on screen, so each product entry must have
 * a row in the cache. Scrolling goes through visibleAreaChanged, which moves the headings back to
 * the top of the view.
 */
#include "ProductTable.h"
#include "TableColumns.h"

#include <set>

namespace tsh
{
ColumnHeadings::ColumnHeadings (const Palette& colours)
    : palette (colours)
{
    for (const auto& column : TableColumns::all)
    {
        auto cell = std::make_unique<TextCell>();
        cell->setMaximumLines (2);
        cell->setText (column.heading, TextStyle::caption().boldened(), palette.secondaryText);
        addAndMakeVisible (*cell);
        cells.push_back (std::move (cell));
    }
}

// The cells were given their colour with their text, so the text is set again to pick up the new
// one. The base repaint covers the background and the line that paint() draws.
void ColumnHeadings::paletteChanged()
{
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setText (TableColumns::all[i].heading, TextStyle::caption().boldened(), palette.secondaryText);
    repaint();
}

std::vector<TextCell*> ColumnHeadings::headings()
{
    std::vector<TextCell*> result;
    for (auto& cell : cells)
        result.push_back (cell.get());
    return result;
}

// The tallest wrapped heading decides the height for all columns. The 16 added here are the 8
// above and 8 below that resized() takes off again, so the two must change together.
int ColumnHeadings::preferredHeight() const
{
    int text = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        text = std::max (text, cells[i]->preferredHeight (TableColumns::all[i].width));
    return text + 16;
}

void ColumnHeadings::resized()
{
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setBounds (TableColumns::left (i), 8, TableColumns::all[i].width, getHeight() - 16);
}

void ColumnHeadings::paint (juce::Graphics& g)
{
    // The fill must cover the whole area, since rows scroll past underneath the headings.
    g.fillAll (palette.background);
    g.setColour (palette.separator);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

// Each divider fills the last pixel row of its product row: a row from y = 100 ends at 154, so its
// line is at y = 153. Drawing here and not in the row lets the line run across the full content
// width, beyond the row's own right edge.
void ProductTable::Content::paint (juce::Graphics& g)
{
    g.fillAll (palette.tableBackground);
    g.setColour (palette.separator);
    const auto clip = g.getClipBounds();
    // Only rows whose bottom edge falls in or right next to the clip area are drawn, so a small
    // repaint stays cheap. Headings and the empty text are also children, and the cast filters
    // them out.
    for (auto* child : getChildren())
        if (auto* row = dynamic_cast<ProductRow*> (child); row != nullptr && row->isVisible())
            if (row->getBottom() >= clip.getY() && row->getBottom() <= clip.getBottom() + 1)
                g.fillRect (0, row->getBottom() - 1, getWidth(), 1);
}

ProductTable::ProductTable (const std::map<std::string, juce::Image>& images, const Palette& colours,
                            const LibraryActions& libraryActions)
    : artwork (images)
    , palette (colours)
    , actions (libraryActions)
    , content (colours)
    , columnHeadings (colours)
{
    // The rows' buttons take the focus, by Tab; the table itself is no stop of its own.
    setWantsKeyboardFocus (false);
    setScrollBarsShown (true, true);
    setScrollBarThickness (10);
    // Up and Down, with a row's button focused, scroll a row at a time.
    setSingleStepSizes (16, ProductRow::height);
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    setViewedComponent (&content, false);
    content.addAndMakeVisible (columnHeadings);
    content.addChildComponent (emptyState);
    emptyState.setText (noMatchingAppsText, TextStyle::body(), palette.secondaryText);
}

// Entries go together with the cached rows, because rows() and layOut() dereference the cached row
// of each product entry. Clearing laidOut forces a full layout at the next show(), even for an
// identical body. This destroys the rows, so it must not run from inside a row's own click
// handler.
void ProductTable::paletteChanged()
{
    columnHeadings.paletteChanged();
    emptyState.setText (noMatchingAppsText, TextStyle::body(), palette.secondaryText);
    rowCache.clear();
    entries.clear();
    laidOut = false;
    content.repaint();
}

// Looking up an unknown id creates an empty slot, which is filled at once. The new row stays
// hidden until layOut() has given it a position.
ProductRow& ProductTable::rowFor (const Product& product)
{
    auto& row = rowCache[product.id];
    if (! row)
    {
        row = std::make_unique<ProductRow> (artwork, palette, actions);
        content.addChildComponent (*row);
    }
    return *row;
}

// Updates the row states first and compares the list afterwards, so a change inside a row, such as
// download progress, is shown without moving anything.
void ProductTable::show (const TableBody& body, const std::function<ProductRowState (const Product&)>& rowState)
{
    std::vector<Entry> next;
    std::set<std::string> shownIds;
    redrawn = 0;

    for (const auto& section : body.sections)
    {
        if (section.heading)
            next.push_back ({*section.heading, {}});
        for (const auto& product : section.products)
        {
            next.push_back ({{}, product.id});
            shownIds.insert (product.id);
            if (rowFor (product).show (rowState (product)))
                ++redrawn;
        }
    }

    const auto empty = body.emptyText.has_value();
    // laidOut covers the first call and the one after paletteChanged(), when an empty body would
    // otherwise match the empty entries and skip the layout.
    if (next == entries && empty == emptyState.isVisible() && laidOut)
        return;

    laidOut = true;
    emptyState.setVisible (empty);
    entries = std::move (next);
    // Rows that left the list are hidden, not destroyed: one of them may be running its own click.
    for (auto& [id, row] : rowCache)
        if (! shownIds.contains (id))
            row->setVisible (false);
    layOut();
}

// row() gives null for unknown and hidden products, so those ids are skipped. The new state is
// built from the product that the row already holds, not from a fresh listing.
void ProductTable::showRows (const std::vector<std::string>& productIds,
                             const std::function<ProductRowState (const Product&)>& rowState)
{
    redrawn = 0;
    for (const auto& id : productIds)
        if (auto* shown = row (id))
            if (shown->show (rowState (shown->state().product)))
                ++redrawn;
}

// Walks down the content with y as the running top edge. With headings 40 high, a section heading
// fills 40 to 70 and its first row 70 to 124. The content is at least as wide as a row, 533
// pixels, and fills a wider view.
void ProductTable::layOut()
{
    const auto width = std::max (TableColumns::rowWidth, getMaximumVisibleWidth());
    const auto headingHeight = columnHeadings.preferredHeight();
    int y = headingHeight;
    size_t headingIndex = 0;

    if (emptyState.isVisible())
    {
        emptyState.setBounds (0, y + 12, TableColumns::rowWidth, emptyTextHeight - 24);
        y += emptyTextHeight;
    }

    for (const auto& entry : entries)
    {
        if (! entry.heading.empty())
        {
            // Section cells are reused by position, and a new one is made only when the list has
            // more headings than ever before. Surplus cells are hidden further down, not removed.
            if (headingIndex == sectionCells.size())
            {
                sectionCells.push_back (std::make_unique<TextCell>());
                content.addChildComponent (*sectionCells.back());
            }
            auto& heading = *sectionCells[headingIndex++];
            heading.setText (entry.heading, TextStyle::caption().boldened(), palette.secondaryText);
            heading.setBounds (0, y + 8, TableColumns::rowWidth, sectionHeadingHeight - 16);
            heading.setVisible (true);
            y += sectionHeadingHeight;
            continue;
        }
        auto& row = *rowCache[entry.productId];
        row.setBounds (0, y, TableColumns::rowWidth, ProductRow::height);
        row.setVisible (true);
        y += ProductRow::height;
    }
    for (auto i = headingIndex; i < sectionCells.size(); ++i)
        sectionCells[i]->setVisible (false);

    content.setSize (width, y);
    // Placed at the current scroll offset so the headings stay pinned after a change of layout.
    // Rows added later would lie above them, so they are brought to the front, without taking the
    // focus.
    columnHeadings.setBounds (0, getViewPositionY(), width, headingHeight);
    columnHeadings.toFront (false);
    if (onLayoutChanged)
        onLayoutChanged();
}

void ProductTable::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    // The headings stay at the top of the visible part; horizontally they scroll with the rows.
    const auto width = std::max (TableColumns::rowWidth, getMaximumVisibleWidth());
    // Resizing the content can lead the viewport to call this method again. Setting the size only
    // when it differs ends that loop.
    if (content.getWidth() != width)
        content.setSize (width, content.getHeight());
    columnHeadings.setBounds (0, area.getY(), width, columnHeadings.preferredHeight());
    if (onLayoutChanged)
        onLayoutChanged();
}

// Scrolls just far enough to show the focused control. With headings 40 high and the view at 100,
// a control at y = 120 is covered, so the view moves to 80 and the control sits right below the
// headings.
void ProductTable::focusOfChildComponentChanged (FocusChangeType)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! content.isParentOf (focused))
        return;

    const auto area = content.getLocalArea (focused, focused->getLocalBounds());
    const auto top = getViewPositionY() + columnHeadings.getHeight();
    const auto bottom = getViewPositionY() + getViewHeight();
    if (area.getY() < top)
        setViewPosition (getViewPositionX(), area.getY() - columnHeadings.getHeight());
    else if (area.getBottom() > bottom)
        setViewPosition (getViewPositionX(), area.getBottom() - getViewHeight());
}

std::vector<TextCell*> ProductTable::sectionHeadings()
{
    std::vector<TextCell*> result;
    for (auto& cell : sectionCells)
        if (cell->isVisible())
            result.push_back (cell.get());
    return result;
}

// Follows the entries and so gives the rows in screen order, where the cache would give them
// sorted by id.
std::vector<ProductRow*> ProductTable::rows()
{
    std::vector<ProductRow*> result;
    for (const auto& entry : entries)
        if (entry.heading.empty())
            result.push_back (rowCache[entry.productId].get());
    return result;
}

// A cached row that is hidden counts as not in the table.
ProductRow* ProductTable::row (const std::string& productId)
{
    auto found = rowCache.find (productId);
    return found != rowCache.end() && found->second->isVisible() ? found->second.get() : nullptr;
}
} // namespace tsh
