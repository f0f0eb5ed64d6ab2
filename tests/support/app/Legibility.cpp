/*
 * Finds the texts shown under a JUCE component and measures how well each stands out from what is
 * behind it. collect walks the view tree and gathers words, colour and area; measureTexts renders
 * the tree with and without glyphs and takes the pixels that differ inside an area as that text's
 * glyphs; illegibleTexts turns the weak results into messages. Areas are in the root's units while
 * the renders are in screen pixels, so renderScale has to serve both the drawing and the lookup.
 */
#include "Legibility.h"
#include "ui/controls/TextCell.h"
#include "ui/controls/TextField.h"
#include "ui/library/HubUpdateButton.h"
#include "ui/library/ProductRow.h"
#include "ui/look/HubLookAndFeel.h"
#include "ui/mascot/HubRoamingLayer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tsh::test
{
namespace
{
    // Undoes the sRGB curve, giving linear light from 0 to 1. The darkest values lie on a straight
    // line: 10 / 255 is 0.0392, which gives about 0.003, while 11 already takes the power branch.
    double channel (juce::uint8 value)
    {
        const auto c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    }

    // The weights add up to 1, so black gives 0 and white 1, with green counting most. Alpha plays
    // no part, so a translucent colour has to be blended with its background first.
    double luminance (juce::Colour colour)
    {
        return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) + 0.0722 * channel (colour.getBlue());
    }

    /** Draws everything but glyphs: what lies behind every text. */
    class RendererWithoutGlyphs final : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
        // Fills, lines and images still go through the base class, so this render differs from the
        // full one just where glyphs land.
        void drawGlyph (int, const juce::AffineTransform&) override {}
    };

    /** How many of the screen's pixels each of the root's units covers: 2 at 2 x. */
    float renderScale (juce::Component& root)
    {
        // A root that is not on the desktop has no peer; its platform scale then counts as 1.
        const auto* peer = root.getPeer();
        return root.getDesktopScaleFactor() * static_cast<float> (peer != nullptr ? peer->getPlatformScaleFactor() : 1.0);
    }

    // Hides carets, and the mascot's layer unless it is to be kept, throughout the tree. Only
    // views that were visible go on the list, so the caller can show them again without revealing
    // one that was hidden before. The safe pointers turn null if a view is deleted in the
    // meantime.
    void hideWhatIsInFront (juce::Component& view, std::vector<juce::Component::SafePointer<juce::Component>>& hidden,
                            bool keepMascot)
    {
        for (auto* child : view.getChildren())
        {
            const auto inFront = dynamic_cast<juce::CaretComponent*> (child) != nullptr ||
                                 (! keepMascot && dynamic_cast<HubRoamingLayer*> (child) != nullptr);
            if (inFront && child->isVisible())
            {
                child->setVisible (false);
                hidden.emplace_back (child);
            }
            hideWhatIsInFront (*child, hidden, keepMascot);
        }
    }

    /** The root as the screen shows it, at the screen's pixels. */
    juce::Image render (juce::Component& root, bool withGlyphs)
    {
        const auto scale = renderScale (root);
        // At least one pixel each way, because a root without a size would otherwise ask for an
        // empty image.
        juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt (root.getWidth() * scale)),
                           std::max (1, juce::roundToInt (root.getHeight() * scale)), true, juce::SoftwareImageType());
        // Both renders share this code, so their pixels line up and can be compared one by one.
        auto paint = [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            // The true flag ignores the root's own alpha level: a window that is fading is still
            // drawn at full strength.
            root.paintEntireComponent (g, true);
        };
        if (withGlyphs)
        {
            juce::Graphics g (image);
            paint (g);
        }
        else
        {
            RendererWithoutGlyphs context (image);
            juce::Graphics g (context);
            paint (g);
        }
        return image;
    }

    /** The part of a view the user can see, in the root's coordinates: each parent clips it. */
    juce::Rectangle<int> visibleArea (juce::Component& root, juce::Component& view)
    {
        // Starts from the view's whole bounds and cuts them down by each ancestor below the root,
        // then by the root itself. A view scrolled out of its parent ends up with an empty area,
        // which add drops.
        auto area = root.getLocalArea (&view, view.getLocalBounds());
        for (auto* parent = view.getParentComponent(); parent != nullptr && parent != &root;
             parent = parent->getParentComponent())
            area = area.getIntersection (root.getLocalArea (parent, parent->getLocalBounds()));
        return area.getIntersection (root.getLocalBounds());
    }

    // isEnabled is also false when a parent is disabled, so the controls inside a disabled panel
    // count as inactive.
    bool active (juce::Component& view)
    {
        return view.isEnabled() && ! view.isCurrentlyBlockedByAnotherModalComponent();
    }

    // The common gate for each kind of text: blank words and areas clipped to nothing are left
    // out. localArea is in the view's own coordinates and is stored in the root's.
    void add (std::vector<ScreenText>& texts, juce::Component& root, juce::Component& view, const juce::String& text,
              juce::Colour colour, juce::Rectangle<int> localArea, const char* kind)
    {
        if (text.trim().isEmpty())
            return;
        auto area = root.getLocalArea (&view, localArea).getIntersection (visibleArea (root, view));
        if (! area.isEmpty())
            texts.push_back ({text.toStdString(), colour, area, kind});
    }

    void addDrawn (std::vector<ScreenText>& texts, juce::Component& root, juce::Component& view,
                   const std::vector<DrawnText>& drawn, const char* kind)
    {
        for (const auto& item : drawn)
            add (texts, root, view, item.text, item.colour, item.area, kind);
    }

    /** A file browser's rows, each text as the look draws it: JUCE's own rows say nothing of what they show. */
    void addFileRows (std::vector<ScreenText>& texts, juce::Component& root, juce::FileListComponent& list)
    {
        // The row texts come from the hub's own look; under another look nothing is known of them
        // and no row is listed.
        auto* look = dynamic_cast<HubLookAndFeel*> (&list.getLookAndFeel());
        if (look == nullptr)
            return;
        const auto& rows = list.directoryContentsList;
        for (int row = 0; row < rows.getNumFiles(); ++row)
        {
            // The list makes components just for the rows around its visible part, so a row
            // scrolled away has none.
            auto* item = list.getComponentForRowNumber (row);
            if (item == nullptr || ! item->isVisible())
                continue;
            const auto file = rows.getFile (row);
            const auto folder = file.isDirectory();
            const auto size = juce::File::descriptionOfSizeInBytes (file.getSize());
            const auto date = file.getLastModificationTime().formatted ("%d %b '%y %H:%M");
            for (const auto& text : look->fileBrowserRowTexts (item->getWidth(), item->getHeight(), file.getFileName(), size,
                                                               date, folder, list.isRowSelected (row), list))
                add (texts, root, *item, text.text, text.colour, text.area, "file row");
        }
    }

    void collect (juce::Component& root, juce::Component& view, std::vector<ScreenText>& texts)
    {
        // Returns before the children, since nothing inside a hidden view can be seen.
        if (! view.isVisible())
            return;
        // An inactive view's texts are exempt; its children may still be active (a sheet in a blocked window).
        const auto bounds = view.getLocalBounds();
        // The empty branch skips an inactive view's own text but still reaches the loop over its
        // children. After it, the first cast that fits decides, so a view is listed under one
        // kind. A class derived from one tested further down has to come before it, or it would be
        // read as its base.
        if (! active (view))
            ;
        else if (auto* cell = dynamic_cast<TextCell*> (&view))
            addDrawn (texts, root, view, cell->drawnTexts(), "text");
        else if (auto* product = dynamic_cast<ProductCellView*> (&view))
            addDrawn (texts, root, view, product->drawnTexts(), "product cell");
        else if (auto* update = dynamic_cast<HubUpdateButton*> (&view))
            addDrawn (texts, root, view, update->drawnTexts(), "update button");
        else if (auto* label = dynamic_cast<juce::Label*> (&view))
            add (texts, root, view, label->getText(), label->findColour (juce::Label::textColourId), bounds, "label");
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&view))
            add (texts, root, view, toggle->getButtonText(), toggle->findColour (juce::ToggleButton::textColourId), bounds,
                 "toggle");
        else if (auto* button = dynamic_cast<juce::TextButton*> (&view))
            add (texts, root, view, button->getButtonText(),
                 button->findColour (button->getToggleState() ? juce::TextButton::textColourOnId
                                                              : juce::TextButton::textColourOffId),
                 bounds, "button");
        else if (auto* field = dynamic_cast<juce::TextEditor*> (&view))
        {
            // Typed text and placeholder have different colours and are not on screen together, so
            // just one is listed. An empty editor that is not a TextField adds nothing.
            if (! field->isEmpty())
                add (texts, root, view, field->getText(), field->findColour (juce::TextEditor::textColourId), bounds,
                     "text field");
            else if (auto* withPlaceholder = dynamic_cast<TextField*> (field))
                add (texts, root, view, withPlaceholder->placeholder(), withPlaceholder->placeholderColour(), bounds,
                     "placeholder");
        }
        else if (auto* fileList = dynamic_cast<juce::FileListComponent*> (&view))
            addFileRows (texts, root, *fileList);
        else if (auto* menuBar = dynamic_cast<juce::MenuBarComponent*> (&view);
                 menuBar != nullptr && menuBar->getModel() != nullptr)
            add (texts, root, view, menuBar->getModel()->getMenuBarNames().joinIntoString (" "),
                 menuBar->findColour (juce::PopupMenu::textColourId), bounds, "menu bar");

        for (auto* child : view.getChildren())
            collect (root, *child, texts);
    }

    // The position is rounded down: of 200 values at 0.05, 0.05 * 199 = 9.95 picks index 9, the
    // tenth lowest, and up to 20 values give the lowest. The list must not be empty, or size() - 1
    // wraps round. It is taken by value because sorting reorders it.
    double percentile (std::vector<double> values, double fraction)
    {
        std::sort (values.begin(), values.end());
        return values[static_cast<size_t> (fraction * static_cast<double> (values.size() - 1))];
    }
} // namespace

// The order of the colours does not matter, as the lighter one always goes on top. White on black
// is 1.05 / 0.05 = 21; the added 0.05 also keeps black from dividing by zero.
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

std::vector<ScreenText> visibleTexts (juce::Component& root)
{
    std::vector<ScreenText> texts;
    collect (root, root, texts);
    return texts;
}

std::vector<TextContrast> measureTexts (juce::Component& root, std::vector<ScreenText> extra)
{
    // What is drawn in front of the texts, not behind them, is left out of both renders: a text
    // field's caret, which blinks between them and whose edges at 2 x fall between pixels, and the
    // mascot, who walks out of the way of a game that has just appeared under it. Texts asked for
    // beside the views' own are the mascot's (its speech bubbles): then the mascot stays.
    std::vector<juce::Component::SafePointer<juce::Component>> inFront;
    hideWhatIsInFront (root, inFront, ! extra.empty());
    const auto withText = render (root, true);
    const auto behind = render (root, false);
    // Done before visibleTexts runs below, because that skips hidden views.
    for (auto& view : inFront)
        if (view != nullptr)
            view->setVisible (true);
    const juce::Image::BitmapData drawn (withText, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData under (behind, juce::Image::BitmapData::readOnly);

    auto texts = visibleTexts (root);
    texts.insert (texts.end(), extra.begin(), extra.end());

    const auto scale = renderScale (root);
    const auto pixels = withText.getBounds();
    std::vector<TextContrast> results;
    for (const auto& text : texts)
    {
        std::vector<double> ratios;
        // Scales the area to screen pixels and rounds outwards, so glyph edges are not lost: from
        // 11 to 16 at 1.5 x is 16.5 to 24, read as 16 to 24. Clipping to the image keeps the
        // lookups inside both bitmaps.
        const auto area = (text.area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto background = under.getPixelColour (x, y);
                // An unchanged pixel carries no glyph. Text in exactly its background's colour
                // changes none and ends with a count of 0.
                if (drawn.getPixelColour (x, y) == background)
                    continue;
                // The text's own colour as it lands on this pixel (it may be translucent).
                ratios.push_back (contrastRatio (background.overlaidWith (text.colour), background));
            }
        // The empty case must not reach percentile; it gets 1.0, the ratio of two equal colours,
        // and the pixel count of 0 tells it apart.
        results.push_back ({text, static_cast<int> (ratios.size()), ratios.empty() ? 1.0 : percentile (ratios, 0.05)});
    }
    return results;
}

std::vector<std::string> illegibleTexts (const std::vector<TextContrast>& measured, double minimum)
{
    std::vector<std::string> problems;
    for (const auto& m : measured)
    {
        // A ratio exactly at the minimum passes, but a text without pixels is reported whatever
        // the minimum is.
        if (m.pixels > 0 && m.contrast >= minimum)
            continue;
        std::ostringstream line;
        line << m.text.kind << " \"" << m.text.text << "\" at " << m.text.area.toString() << ": ";
        // The ratio below is rounded to two decimals for the message alone, so a failing 4.497 is
        // printed as 4.5:1.
        if (m.pixels == 0)
            line << "no pixel differs from what is behind it";
        else
            line << "contrast " << std::round (m.contrast * 100.0) / 100.0 << ":1 (" << m.text.colour.toDisplayString (true)
                 << ")";
        problems.push_back (line.str());
    }
    return problems;
}

juce::File writeScreenSnapshot (juce::Component& root, const std::string& name)
{
    juce::File folder (TSH_SNAPSHOT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // JUCE's output stream appends to an existing file, so an earlier picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // The path is returned even when the stream did not open.
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (render (root, true), out);
    return file;
}
} // namespace tsh::test
