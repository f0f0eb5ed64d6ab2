/*
 * Turns font files from the resources into JUCE typefaces whose glyphs come from FreeType one
 * character at a time. Loading reads three weights, opens each with FreeType and stops at the
 * first that fails. From then on each typeface owns its open face, and a character asked for is
 * looked up there, converted to a path in units of the line height and stored with its advance and
 * kerning. A few symbols the font lacks are drawn from its own measurements instead.
 */
#include "HubTypeface.h"
#include "platform/files/BundleResources.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <optional>

namespace tsh
{
/** FreeType's library and one face on the font's bytes, which must outlive the face. */
struct HubTypeface::Face
{
    // FreeType reads from this buffer without copying it, so it must stay unchanged for as long as
    // the face is open.
    std::string bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    explicit Face (std::string data)
        : bytes (std::move (data))
    {
    }

    ~Face()
    {
        // The face goes before the library that made it. Either may still be null when opening
        // stopped halfway.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    // A copy would release the same FreeType handles a second time.
    Face (const Face&) = delete;
    Face& operator= (const Face&) = delete;

    bool open()
    {
        // Stops at the first step that fails and leaves what was opened to the destructor. Fonts
        // holding only bitmaps are refused, as there would be no outlines to read.
        return FT_Init_FreeType (&library) == 0 &&
               FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (bytes.data()), static_cast<FT_Long> (bytes.size()),
                                   0, &face) == 0 &&
               FT_IS_SCALABLE (face);
    }

    /** Glyphs are measured in units of the font's line height (ascender to descender), as JUCE expects. */
    float unitScale() const { return 1.0f / static_cast<float> (face->ascender - face->descender); }
};

namespace
{
    /** Turns FreeType's outline into a path, y pointing down. */
    struct OutlineToPath
    {
        juce::Path path;
        float scale;

        juce::Point<float> point (const FT_Vector* v) const
        {
            return {static_cast<float> (v->x) * scale, -static_cast<float> (v->y) * scale};
        }

        static OutlineToPath& of (void* user) { return *static_cast<OutlineToPath*> (user); }

        static int moveTo (const FT_Vector* to, void* user)
        {
            auto& self = of (user);
            // FreeType reports no end of a contour, so a new start closes the one before; the last
            // is closed after the whole outline has been walked.
            if (! self.path.isEmpty())
                self.path.closeSubPath();
            self.path.startNewSubPath (self.point (to));
            // Zero lets FreeType go on; any other value would end the walk with an error.
            return 0;
        }
        static int lineTo (const FT_Vector* to, void* user)
        {
            auto& self = of (user);
            self.path.lineTo (self.point (to));
            return 0;
        }
        static int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
        {
            auto& self = of (user);
            self.path.quadraticTo (self.point (control), self.point (to));
            return 0;
        }
        static int cubicTo (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
        {
            auto& self = of (user);
            self.path.cubicTo (self.point (control1), self.point (control2), self.point (to));
            return 0;
        }
    };

    /** A glyph the program draws itself: its outline in line-height units, y down, and its advance. */
    struct DrawnGlyph
    {
        juce::Path outline;
        float advance;
    };

    /** The vertical middle and thickness of the face's hyphen, in font units (y up). */
    std::optional<std::pair<float, float>> hyphenBar (FT_Face ft)
    {
        const auto hyphen = FT_Get_Char_Index (ft, '-');
        if (hyphen == 0 || FT_Load_Glyph (ft, hyphen, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
            ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return std::nullopt;
        FT_BBox box{};
        FT_Outline_Get_CBox (&ft->glyph->outline, &box);
        // A hyphen reaching from 500 to 650 gives a middle of 575 and a thickness of 150.
        return std::pair{static_cast<float> (box.yMin + box.yMax) * 0.5f, static_cast<float> (box.yMax - box.yMin)};
    }

    /**
        The three symbols the games show that Open Sans lacks, drawn from the face's own metrics so
        they sit and weigh like its letters: the full-width low line (U+FF3F) of a hidden hangman
        letter on the underline, and the wind's arrows (U+2190, U+2192) on the hyphen's height.
    */
    std::optional<DrawnGlyph> drawnSymbol (FT_Face ft, float scale, juce::juce_wchar character)
    {
        const auto em = static_cast<float> (ft->units_per_EM);
        if (character == 0xff3f)
        {
            const auto middle = static_cast<float> (ft->underline_position),
                       thickness = static_cast<float> (ft->underline_thickness);
            juce::Path line;
            // The underline position is the middle of the stroke, so half the thickness is added
            // to find its top. With a position of -100 and a thickness of 50, the bar runs from 75
            // to 125 units below the baseline. The 0.08 em left free at each side keeps
            // neighbouring lines apart, so hidden letters can be counted.
            line.addRectangle (0.08f * em * scale, -(middle + thickness * 0.5f) * scale, 0.84f * em * scale, thickness * scale);
            return DrawnGlyph{line, em * scale};
        }
        if (character != 0x2190 && character != 0x2192)
            return std::nullopt;

        const auto bar = hyphenBar (ft);
        if (! bar)
            return std::nullopt;
        const auto [middle, thickness] = *bar;
        const auto advance = 0.84f * em;
        const auto y = -middle, head = 0.22f * em;
        // Drawn pointing right, then mirrored for the left arrow.
        juce::Path arrow;
        // The shaft runs from 0.1 to 0.74 em and the head starts at 0.52 em, all still in font
        // units like the hyphen's thickness.
        arrow.startNewSubPath (0.1f * em, y);
        arrow.lineTo (advance - 0.1f * em, y);
        arrow.startNewSubPath (advance - 0.1f * em - head, y - head);
        arrow.lineTo (advance - 0.1f * em, y);
        arrow.lineTo (advance - 0.1f * em - head, y + head);
        juce::Path outline;
        juce::PathStrokeType (thickness * 0.85f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded)
            .createStrokedPath (outline, arrow);
        auto transform = juce::AffineTransform::scale (scale);
        // Mirroring moves x to advance - x, so the tip at 0.74 em lands at 0.1 em. The shift comes
        // before the scaling because the advance is in font units here.
        if (character == 0x2190)
            transform = juce::AffineTransform::scale (-1.0f, 1.0f).translated (advance, 0.0f).scaled (scale);
        outline.applyTransform (transform);
        return DrawnGlyph{outline, advance * scale};
    }
} // namespace

HubTypeface::HubTypeface (std::unique_ptr<Face> opened, const juce::String& faceStyle)
    : face (std::move (opened))
{
    const auto* ft = face->face;
    // The ascent is a share of the line height: 2189 above and 600 below the baseline give 2189 /
    // 2789, about 0.785.
    setCharacteristics (HubTypefaces::family, faceStyle, static_cast<float> (ft->ascender) * face->unitScale(), L' ');
}

// Defined here because deleting a Face needs its full definition, which the header does not have.
HubTypeface::~HubTypeface() = default;

juce::Typeface::Ptr HubTypeface::fromData (std::string bytes, const juce::String& faceStyle)
{
    auto opened = std::make_unique<Face> (std::move (bytes));
    if (! opened->open())
        return {};
    return juce::Typeface::Ptr (new HubTypeface (std::move (opened), faceStyle));
}

bool HubTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    auto* ft = face->face;
    const auto glyph = FT_Get_Char_Index (ft, static_cast<FT_ULong> (character));
    if (glyph == 0)
    {
        // Only characters the font lacks get here, so a glyph of its own takes precedence over a
        // drawn one.
        auto drawn = drawnSymbol (ft, face->unitScale(), character);
        if (drawn)
            addGlyph (character, drawn->outline, drawn->advance);
        return drawn.has_value();
    }
    // Unscaled loading keeps the numbers in font units, which the unit scale expects, and needs no
    // size set on the face.
    if (FT_Load_Glyph (ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;

    OutlineToPath outline{{}, face->unitScale()};
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineToPath::moveTo;
    funcs.line_to = &OutlineToPath::lineTo;
    funcs.conic_to = &OutlineToPath::conicTo;
    funcs.cubic_to = &OutlineToPath::cubicTo;
    if (FT_Outline_Decompose (&ft->glyph->outline, &funcs, &outline) != 0)
        return false;
    // A space has no contours; its empty path is still stored below, for its advance.
    if (! outline.path.isEmpty())
        outline.path.closeSubPath();

    // Must come before the kerning: JUCE attaches a pair to the glyph already stored for its left
    // character.
    addGlyph (character, outline.path, static_cast<float> (ft->glyph->metrics.horiAdvance) * face->unitScale());

    if (FT_HAS_KERNING (ft))
    {
        // Pairs with this character on the left; those on the right come with their own glyphs.
        FT_UInt right = 0;
        // Walks every character the font maps; a glyph index of 0 marks the end.
        for (auto code = FT_Get_First_Char (ft, &right); right != 0; code = FT_Get_Next_Char (ft, code, &right))
        {
            FT_Vector kerning{};
            if (FT_Get_Kerning (ft, glyph, right, FT_KERNING_UNSCALED, &kerning) == 0 && kerning.x != 0)
                addKerningPair (character, static_cast<juce::juce_wchar> (code),
                                static_cast<float> (kerning.x) * face->unitScale());
        }
    }
    return true;
}

juce::Typeface::Ptr HubTypefaces::forFont (const juce::Font& font) const
{
    // JUCE looks for "Bold" as a whole word, so a "Semibold" style passes this test by and is
    // caught by the next.
    if (font.isBold())
        return bold;
    if (font.getTypefaceStyle().containsIgnoreCase ("semibold"))
        return semibold;
    return regular;
}

TypefaceLoad loadHubTypefaces (const BundleResources& resources)
{
    // Filled through the slot pointers below. A failure returns early and drops the weights
    // already loaded, so callers get all three or none.
    HubTypefaces faces;
    for (auto [weight, slot] :
         {std::pair{"Regular", &faces.regular}, std::pair{"Semibold", &faces.semibold}, std::pair{"Bold", &faces.bold}})
    {
        const auto name = std::string ("fonts/OpenSans-") + weight;
        auto bytes = resources.read (name, "ttf");
        if (! bytes)
            return Failure{"The typeface " + name + ".ttf is missing from the program's resources."};
        *slot = HubTypeface::fromData (std::move (*bytes), weight);
        if (*slot == nullptr)
            return Failure{"The typeface " + name + ".ttf cannot be read."};
    }
    return faces;
}
} // namespace tsh
