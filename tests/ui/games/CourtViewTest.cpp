// The basketball court: where metres land on canvases of every shape, the ball and the poses in
// time, pictures compared with reference images, and redrawing only while a shot runs.
#include "ui/games/CourtView.h"
#include "support/MessagePump.h"
#include "support/ModelFixture.h"
#include "support/app/WindowActivation.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsh
{
namespace
{
    using namespace std::chrono_literals;

    // Checks the mapping from metres to canvas points: the 3 : 1 scenery box, the ground line, the
    // scale, and the places of the hoop and the release.
    TEST (CourtMapping, CanvasesOfEveryShape)
    {
        struct Case
        {
            float width, height;
            juce::Rectangle<float> box;
            // The y of the ground line on the canvas; it lies 0.735 of the way down the box, which
            // can be below the canvas's own bottom edge (306.667 on a canvas 300 high).
            float ground;
            // Whether the width limits the scale; otherwise the ground line's height does.
            bool byWidth;
            const char* why;
        };
        // The box covers the canvas: its width is the larger of the canvas's width and three
        // heights. For 760 x 300 that is 900, so x = 760 - 900 = -140. For 760 x 135 three heights
        // are only 405, so the box is 760 x 253.333 and y = (135 - 253.333) / 2 = -59.1667.
        const std::vector<Case> cases{
            {760, 300, {-140, 0, 900, 300}, 220.5f, false, "the panel's widest court, at its tallest"},
            {760, 135, {0, -59.1667f, 760, 253.333f}, 127.033f, false, "the panel's widest court, at its lowest"},
            // A very wide canvas: the box is the canvas's width and overhangs top and bottom; the
            // ground line, not the width, sets the scale.
            {2000, 300, {0, -183.333f, 2000, 666.667f}, 306.667f, false, "very wide"},
            // A tall canvas: the box is three heights wide and overhangs on the left; the width sets the scale.
            {400, 300, {-500, 0, 900, 300}, 220.5f, true, "tall"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            const auto map = CourtMapping::forCanvas (c.width, c.height, 5.6);
            EXPECT_NEAR (map.box.getX(), c.box.getX(), 0.01f);
            EXPECT_NEAR (map.box.getY(), c.box.getY(), 0.01f);
            EXPECT_NEAR (map.box.getWidth(), c.box.getWidth(), 0.01f);
            EXPECT_NEAR (map.box.getHeight(), c.box.getHeight(), 0.01f);
            EXPECT_NEAR (map.box.getWidth(), 3.0f * map.box.getHeight(), 0.01f) << "3 : 1";
            EXPECT_NEAR (map.box.getRight(), c.width, 0.01f) << "on the right edge";
            EXPECT_NEAR (map.box.getCentreY(), c.height / 2, 0.01f) << "centred";
            EXPECT_NEAR (map.ground, c.ground, 0.01f);
            EXPECT_EQ (map.scaledByWidth (c.width), c.byWidth);
            // The scale is in canvas points per metre, and the smaller of the two limits wins. At
            // 400 x 300 the width gives 400 / 11.4 = 35.09 and the ground 220.5 / 5.3 = 41.60, so
            // the width decides; at 760 x 300 it is 66.67 against 41.60, so the ground does.
            EXPECT_NEAR (map.scale, c.byWidth ? c.width / 11.4f : c.ground / 5.3f, 0.001f);
            EXPECT_NEAR (map.hoop, map.box.getX() + 0.905f * map.box.getWidth(), 0.01f);
            // The release lies the shot's distance to the left of the hoop. At 760 x 300 the hoop
            // is at -140 + 0.905 * 900 = 674.5 and the release at 674.5 - 5.6 * 41.60, about
            // 441.5.
            EXPECT_NEAR (map.release, map.hoop - 5.6f * map.scale, 0.01f);
        }

        // The hoop stays put; the mascot moves with the distance.
        const auto near = CourtMapping::forCanvas (760, 240, 3.4), far = CourtMapping::forCanvas (760, 240, 6.6);
        // An exact comparison: the distance must have no part in where the hoop is.
        EXPECT_EQ (near.hoop, far.hoop);
        // The distances differ by 6.6 - 3.4 = 3.2 metres, and the farther release has the smaller
        // x.
        EXPECT_NEAR (near.release - far.release, 3.2f * near.scale, 0.001f);
        // toCanvas() takes metres to the right of the release and up from the ground, so a point
        // at the shot's own distance and 3.05 high lands on the hoop's x at the rim's height.
        EXPECT_EQ (near.toCanvas ({3.4, 3.05}), juce::Point<float> (near.hoop, near.ground - 3.05f * near.scale));
    }

    // Checks ballPosition() and throwWeight() at chosen moments, without drawing anything.
    TEST (CourtMotion, TheBallAndThePosesInTime)
    {
        const ShotAim aim{56, 92, 0, 5.6}; // off the board and in
        // Counted from the release, while the elapsed times below count from the start of the
        // shot. The release comes 0.87 s after the start, so a flight time t appears in the tables
        // as 0.87 + t.
        const auto landing = aim.landingTime();

        struct Place
        {
            double elapsed;
            // Metres from the release point and above the ground, the same coordinates toCanvas()
            // takes.
            double x, y;
            const char* why;
        };
        // The dribble takes the 0.87 s before the release, from 0.88 m down to 0.16 m and back, a
        // drop of 0.72 m. At 0.2175 s half the fall's time has passed but, as in free fall, only a
        // quarter of its height, which leaves 0.16 + 0.72 * 0.75 = 0.70. After the landing x still
        // follows the aim's path while y is held at 0.16.
        const std::vector<Place> places{
            {0.0, 0.0, 0.88, "in the hands before the shot"},
            {0.2175, 0.0, 0.16 + 0.72 * 0.75, "a quarter into the dribble, on the way down"},
            {0.435, 0.0, 0.16, "the bounce: the ball touches the ground"},
            {0.87, 0.0, 0.88, "back in the hands at the release"},
            {0.87 + 0.5, aim.point (0.5).x, aim.point (0.5).y, "in flight"},
            {0.87 + landing + 0.5, aim.point (landing + 0.5).x, 0.16, "never drawn below its radius"},
        };
        for (const auto& c : places)
        {
            SCOPED_TRACE (c.why);
            const auto ball = ballPosition (aim, c.elapsed);
            EXPECT_NEAR (ball.x, c.x, 1e-9);
            EXPECT_NEAR (ball.y, c.y, 1e-9);
        }

        struct Pose
        {
            double elapsed;
            // 0 is the standing pose, 1 the throwing one; values between are the change from one
            // to the other.
            float weight;
            const char* why;
        };
        // The pose comes in from 0.32 to 0.56 s, so its middle is at 0.44 and it is complete well
        // before the ball leaves at 0.87. It is gone 0.1 s after the landing and at half weight
        // 0.12 s before that. The table fixes the ends and the middles, not the curve between
        // them.
        const std::vector<Pose> poses{
            {0.0, 0.0f, "standing"},
            {0.32, 0.0f, "the throw starts to show"},
            {0.44, 0.5f, "halfway in"},
            {0.56, 1.0f, "throwing"},
            {0.87 + landing + 0.1 - 0.12, 0.5f, "halfway out, around the landing"},
            {0.87 + landing + 0.1, 0.0f, "standing again"},
            {0.87 + landing + 1.0, 0.0f, "still standing"},
        };
        for (const auto& c : poses)
            EXPECT_NEAR (throwWeight (aim, c.elapsed), c.weight, 1e-4) << c.why;
    }

    // Pictures of the court, against references kept with the tests.

    juce::File referenceFolder()
    {
        // In the source tree, unlike the snapshots, so an update run changes the project's own
        // files.
        return juce::File (TSH_PROJECT_SOURCE_DIR).getChildFile ("tests/ui/games/references");
    }

    // Loads the artwork in the order Court, Kiko, KikoThrow, which decides the member each picture
    // fills. A file that cannot be read gives an invalid image here and no failure, so a test that
    // depends on the pictures has to check isValid() itself.
    CourtImages builtImages()
    {
        auto load = [] (const char* name)
        { return juce::ImageFileFormat::loadFrom (juce::File (TSH_BUILD_RESOURCES).getChildFile (name)); };
        return {load ("Court.png"), load ("Kiko.png"), load ("KikoThrow.png")};
    }

    // Paints one moment of a shot without a window. The picture starts fully transparent, so
    // whatever paintCourt() leaves alone keeps alpha 0, which the test without artwork relies on;
    // the software image type keeps the drawing independent of a native image format.
    juce::Image render (int width, int height, const ShotAim& aim, double elapsed, const CourtImages& images)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintCourt (g, image.getBounds().toFloat(), aim, elapsed, images);
        return image;
    }

    /** The pixels that differ by more than the tolerance in any channel; every pixel when the sizes differ. */
    int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 12)
    {
        // The whole area is far above the thousandth that matches() allows, so pictures of
        // different sizes cannot match.
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                // Alpha counts too, so a part that turned transparent is found even where its
                // colour stayed. A difference of exactly 12 still passes.
                if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance ||
                    std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance)
                    ++differing;
            }
        return differing;
    }

    /** True when the picture matches the reference: at most one pixel in a thousand off by more than the tolerance. */
    bool matches (const juce::Image& picture, const juce::Image& reference)
    {
        // The limit is a whole number, rounded down: 760 * 180 / 1000 = 136 pixels for the wide
        // court and 400 * 300 / 1000 = 120 for the tall one. The validity check comes first, so a
        // missing reference is no match.
        return reference.isValid() && differingPixels (picture, reference) <= picture.getWidth() * picture.getHeight() / 1000;
    }

    // ASSERT_TRUE leaves only this function, so after a failed write the calling test is marked as
    // failed but goes on.
    void write (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        // A FileOutputStream starts at the end of an existing file; without the deletion the new
        // picture would be appended to the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Renders each case, saves it as a snapshot, compares it with its reference and then shows
    // that the comparison would notice a small change.
    TEST (CourtPictures, MatchTheReferences)
    {
        const auto images = builtImages();
        ASSERT_TRUE (images.scenery.isValid() && images.kiko.isValid() && images.throwing.isValid())
            << "the build renders the artwork";

        struct Case
        {
            const char* name;
            int width, height;
            ShotAim aim;
            // Seconds from the start of the shot: 0 is the ball in the hands, 0.87 + 0.6 is 0.6 s
            // into the flight.
            double elapsed;
        };
        const std::vector<Case> cases{
            {"court-wide-ready", 760, 180, {}, 0.0},
            {"court-wide-in-flight", 760, 180, {56, 92, 0.6, 4.4}, 0.87 + 0.6},
            {"court-tall-ready", 400, 300, {}, 0.0},
            {"court-tall-off-the-board", 400, 300, {56, 92, 0, 5.6}, 0.87 + 1.2},
        };
        // TSH_UPDATE_REFERENCES=1 writes the references anew, after a deliberate change of the drawing or artwork.
        const auto updating = std::getenv ("TSH_UPDATE_REFERENCES") != nullptr;
        // TSH_UPDATE_REFERENCES works by being set at all: even the value 0 makes this loop
        // overwrite the references.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto picture = render (c.width, c.height, c.aim, c.elapsed, images);
            const auto file = referenceFolder().getChildFile (juce::String (c.name) + ".png");
            // Written before the comparison, so a failed run leaves its picture to look at beside
            // the reference.
            write (picture, juce::File (TSH_SNAPSHOT_DIR).getChildFile (juce::String (c.name) + ".png"));
            if (updating)
                write (picture, file);

            // Read from the disk in an update run as well, so a reference just written has to
            // survive being saved and loaded.
            const auto reference = juce::ImageFileFormat::loadFrom (file);
            ASSERT_TRUE (reference.isValid())
                << file.getFullPathName() << " is missing; run with TSH_UPDATE_REFERENCES=1 to make it";
            EXPECT_TRUE (matches (picture, reference))
                << differingPixels (picture, reference) << " pixels differ from " << file.getFullPathName();

            // The comparison catches a changed block of 12 by 12 points anywhere on the court.
            auto changed = picture.createCopy();
            {
                // The Graphics lives in a block of its own so that it is finished with the image
                // before the comparison reads it. The copy leaves the picture itself unchanged.
                juce::Graphics g (changed);
                g.setColour (juce::Colours::magenta);
                g.fillRect (c.width / 3, c.height / 2, 12, 12);
            }
            // The block has 12 * 12 = 144 pixels, just above the limits of 136 and 120. A smaller
            // block, a larger canvas or a looser limit could let the change pass unnoticed.
            EXPECT_FALSE (matches (changed, reference));
        }
    }

    /** The figure's height (rows holding an opaque pixel) and its pixels in a colour, in one picture. */
    struct Figure
    {
        // The mask and eyes are pixel counts. Eyes are counted only inside maskBox, so the same
        // pale colour elsewhere on the figure does not add to them.
        int height = 0, mask = 0, eyes = 0;
        juce::Rectangle<int> maskBox;

        // Measures a picture in two passes, because the box around the mask is complete only after
        // every pixel has been seen, and the eyes are looked for inside it.
        static Figure of (const juce::Image& picture)
        {
            auto near = [] (juce::Colour p, juce::Colour c)
            {
                // Nearly opaque pixels only, which leaves out soft edges where the colour is
                // blended with transparency.
                return p.getAlpha() > 240 && std::abs (p.getRed() - c.getRed()) < 12 &&
                       std::abs (p.getGreen() - c.getGreen()) < 12 && std::abs (p.getBlue() - c.getBlue()) < 12;
            };
            const juce::Colour maskColour (0xff1f2a33), eyeColour (0xfffff3cb);
            Figure figure;
            // -1 means that no opaque row has been met. A picture without any ends with -1 - (-1)
            // + 1 = 1 as its height, so maskShare() has no division by zero.
            int top = -1, bottom = -1;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                {
                    const auto p = picture.getPixelAt (x, y);
                    if (p.getAlpha() > 128)
                    {
                        // Rows are scanned downwards: the first opaque one stays as the top, and
                        // the latest one replaces the bottom.
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
                    if (near (p, maskColour))
                    {
                        ++figure.mask;
                        // The box starts as the first mask pixel and grows to take in each later
                        // one.
                        figure.maskBox =
                            figure.maskBox.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : figure.maskBox.getUnion ({x, y, 1, 1});
                    }
                }
            for (int y = figure.maskBox.getY(); y < figure.maskBox.getBottom(); ++y)
                for (int x = figure.maskBox.getX(); x < figure.maskBox.getRight(); ++x)
                    figure.eyes += near (picture.getPixelAt (x, y), eyeColour) ? 1 : 0;
            figure.height = bottom - top + 1;
            return figure;
        }

        /** The mask's share of the figure (with the eyes on it), by area, independent of the picture's scale. */
        double maskShare() const { return (mask + eyes) / static_cast<double> (height * height); }
    };

    // Compares proportions rather than pixels, since the portrait and the court's pictures may
    // differ in size and pose.
    TEST (CourtPictures, TheCourtsKikoIsTheWalkingMascotsCharacter)
    {
        const auto images = builtImages();
        const auto portrait = juce::ImageFileFormat::loadFrom (
            juce::File (TSH_BUILD_RESOURCES).getChildFile ("Assets/generated/kiko-portrait-source.png"));
        ASSERT_TRUE (portrait.isValid() && images.kiko.isValid() && images.throwing.isValid());

        // The walking mascot's face is its dark mask; its program draws the eyes on it.
        const auto mascot = Figure::of (portrait);
        // Without this check two pictures with no mask would both have a share of 0 and agree with
        // each other.
        ASSERT_GT (mascot.maskShare(), 0.02) << "the portrait has its mask";

        struct Case
        {
            const char* pose;
            // A reference to the image held by `images`, which outlives the loop.
            const juce::Image& picture;
        };
        for (const auto& c : {Case{"standing", images.kiko}, Case{"throwing", images.throwing}})
        {
            SCOPED_TRACE (c.pose);
            const auto court = Figure::of (c.picture);
            // Empty margins would make the figure smaller than its picture; at most a tenth of the
            // height may be lost to them.
            EXPECT_GT (court.height, c.picture.getHeight() * 9 / 10) << "as tall as its picture, as the court sizes it";
            // The same head in the same proportion to the figure: the mask's share within a tenth.
            EXPECT_NEAR (court.maskShare(), mascot.maskShare(), mascot.maskShare() / 10)
                << "mask " << court.mask << " of a figure " << court.height << " tall; the portrait's " << mascot.mask << " of "
                << mascot.height;
            // More than a twentieth of the mask's pixel count, so a face without its eyes fails
            // even when the mask's share is right.
            EXPECT_GT (court.eyes, court.mask / 20) << "the mascot's eyes shine from the mask";
        }
    }

    // With empty images only what paintCourt() draws itself is left, probed at single pixels.
    TEST (CourtPictures, WithoutArtworkTheHoopTheMascotsShadowAndTheBallStillShow)
    {
        const ShotAim aim;
        const auto picture = render (760, 240, aim, 0.0, {});
        // The same canvas and distance as the rendering, so the probes follow the drawing. Here
        // the ground is at about 179.5, the scale 33.87 and the hoop at x = 687.8, which puts the
        // rim 3.05 * 33.87 = 103.3 points above the ground, at y of about 76.2.
        const auto map = CourtMapping::forCanvas (760, 240, aim.distance);

        auto colourAt = [&] (juce::Point<float> where)
        { return picture.getPixelAt (juce::roundToInt (where.x), juce::roundToInt (where.y)); };
        const auto rimY = map.ground - 3.05f * map.scale;
        // The offsets are metres from the hoop, the ground or the release, turned into points by
        // the scale.
        EXPECT_GT (colourAt ({map.hoop - 0.3f * map.scale, rimY}).getRed(), 200) << "the rim's near edge";
        EXPECT_GT (colourAt ({map.hoop + 0.93f * map.scale, map.ground - 1.0f * map.scale}).getAlpha(), 200) << "the pole";
        EXPECT_GT (colourAt ({map.hoop + 0.46f * map.scale, map.ground - 3.5f * map.scale}).getAlpha(), 50) << "the backboard";
        EXPECT_GT (colourAt ({map.hoop, rimY + 0.3f * map.scale}).getAlpha(), 0) << "the net";
        EXPECT_GT (colourAt ({map.release - 0.55f * map.scale, map.ground}).getAlpha(), 60) << "the shadow";
        // Probed two points right of and below the ball's centre, at the 0.88 m where it is held
        // before a shot.
        const auto ball = colourAt (map.toCanvas ({0.0, 0.88}).translated (2.0f, 2.0f));
        EXPECT_GT (ball.getAlpha(), 200) << "the ball";
        EXPECT_GT (ball.getRed(), ball.getBlue());
        // One metre above the shadow nothing has been painted, so the pixel still has the alpha 0
        // that render() started with.
        EXPECT_EQ (colourAt ({map.release - 0.55f * map.scale, map.ground - 1.0f * map.scale}).getAlpha(), 0)
            << "no mascot without its picture";
    }

    /** Counts how often the court is drawn, through the window it is in. */
    struct CountingWindow final : juce::Component
    {
        // Goes up when the court is redrawn, because the court covers the whole window and JUCE
        // paints a parent beneath a child that is not opaque. An opaque court would hide its
        // redraws from this count.
        int paints = 0;
        void paint (juce::Graphics&) override { ++paints; }
    };

    // Runs the court in a real window through three phases, idle, shot and idle again, and counts
    // the paints in each.
    TEST (CourtRedrawing, OnlyWhileAShotRuns)
    {
        Games game{GameDice (4)};
        CountingWindow window;
        // Declared after the game and the window, so it is destroyed before both.
        CourtView court (game, [images = builtImages()] { return images; });
        window.setSize (760, 240);
        court.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (court);
        window.setVisible (true);
        window.addToDesktop (0);
        // Drawn once as it shows, and nothing of that left to draw.
        ASSERT_TRUE (test::pumpUntil ([&] { return window.paints > 0; }));
        test::settleShownWindow (window);

        EXPECT_EQ (court.getTitle(), "Outdoor basketball court. Kiko holds the ball.");
        EXPECT_FALSE (court.animating());
        // Reset after the first drawing has settled; a late exposure would otherwise count as a
        // redraw of the idle court.
        window.paints = 0;
        test::pumpFor (400ms);
        EXPECT_EQ (window.paints, 0) << "an idle court is not drawn again";

        game.shoot();
        // True straight after shoot(), before any message has been pumped.
        EXPECT_TRUE (court.animating());
        // About every 25 ms while the ball flies; a busy machine may take longer to show eight.
        EXPECT_TRUE (test::pumpUntil ([&] { return window.paints > 8; }, 3s)) << "drawn again and again while the ball flies";

        // The game empties its shot when it is over, and that happens only while messages are
        // pumped. This is an assertion because the idle check below means nothing while a shot
        // still runs.
        ASSERT_TRUE (test::pumpUntil ([&] { return ! game.shot->has_value(); }, 4s));
        EXPECT_FALSE (court.animating());
        // Lets the repaints still pending from the shot's end go through before the count starts
        // again.
        test::pumpFor (100ms);
        window.paints = 0;
        test::pumpFor (400ms);
        EXPECT_EQ (window.paints, 0);

        // The child is detached and the window taken off the desktop while both objects still
        // exist.
        window.removeChildComponent (&court);
        window.removeFromDesktop();
    }
} // namespace
} // namespace tsh
