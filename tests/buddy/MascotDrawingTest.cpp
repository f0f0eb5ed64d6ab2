// Kiko's drawing, rendered off screen (no display needed) and held against committed reference
// pictures in tests/buddy/reference within a small tolerance; where a rule puts a part of the figure,
// a picture cut into plain coloured bands shows where it landed.
//
// After a deliberate change to the drawing or the artwork, write the references anew and look at
// every one before committing them:
//   TSH_UPDATE_MASCOT_REFERENCES=1 build/debug/bin/tests-buddy-mascot --gtest_filter='Drawing*'
#include "PictureCheck.h"
#include "buddy/BuddyAssets.h"
#include "buddy/BuddyCloseUpPose.h"
#include "buddy/PortraitCuts.h"
#include "buddy/WindowBuddy.h"
#include "platform/files/BundleResources.h"
#include "support/TempFolder.h"
#include "ui/look/HubTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tn::ui
{
namespace
{
    using Pose = WindowBuddy::Pose;

    /** The mascot's bounds at a size setting in percent. */
    juce::Rectangle<int> sized (int percent)
    {
        // Multiplies before dividing, as these are whole numbers: 150 percent of 36 is 5400 / 100
        // = 54, while 150 / 100 first would give 1 and lose the half. At 300 the mascot is 108 ×
        // 144.
        return {0, 0, percent * 36 / 100, percent * 48 / 100};
    }

    // A close-up: the mascot covers a 320 × 240 layer and grows from its spot at (200, 150).
    const juce::Rectangle<int> layer{0, 0, 320, 240};
    const juce::Rectangle<int> homeSpot{200, 150, 36, 48};

    // A stand-in portrait of three plain bands: head, body, legs.
    const juce::Colour headBand (0xff0000ff), bodyBand (0xff00ff00), legBand (0xffff00ff), headFile (0xffffff00);
    constexpr int standInWidth = 120, standInHeight = 176;

    juce::Image plain (juce::Colour colour, int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Paints the whole image in the leg colour, then the head and body rows over it. The rows come
    // from PortraitBands::of(), so the colours change exactly at its cuts, and a colour found in a
    // drawing names the part it belongs to.
    juce::Image bandedPortrait()
    {
        auto image = plain (legBand, standInWidth, standInHeight);
        const auto bands = PortraitBands::of (image);
        image.clear ({0, 0, standInWidth, bands.headCut}, headBand);
        image.clear ({0, bands.headCut, standInWidth, bands.legTop - bands.headCut}, bodyBand);
        return image;
    }

    // An image without pixels counts as transparent too, so the tests that expect a drawing also
    // fail when no image was made.
    bool isTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    // Each channel may be off by at most 39: for the blue head band, a blue of 216 passes and 215
    // does not. The limits on alpha and colour leave out edge pixels that are largely blended with
    // something else.
    bool isMostly (juce::Colour pixel, juce::Colour colour)
    {
        return pixel.getAlpha() > 230 && std::abs (pixel.getRed() - colour.getRed()) < 40 &&
               std::abs (pixel.getGreen() - colour.getGreen()) < 40 && std::abs (pixel.getBlue() - colour.getBlue()) < 40;
    }

    /** The smallest rectangle holding every pixel of the area that is mostly the colour. */
    juce::Rectangle<int> boxOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
    {
        // Stays empty when no pixel matches. The result is in the image's coordinates, not the
        // area's, so a box found in the right half of a picture can be compared with one from the
        // left.
        juce::Rectangle<int> box;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isMostly (image.getPixelAt (x, y), colour))
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({x, y, 1, 1});
        return box;
    }

    int countOf (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += isMostly (image.getPixelAt (x, y), colour) ? 1 : 0;
        return count;
    }

    /** The centre of the pale eyes over the blue head band: red is in the eyes only, in proportion to their cover. */
    juce::Point<float> eyesCentre (const juce::Image& image, juce::Rectangle<int> area)
    {
        // An average of pixel centres weighted by red. Two equally red pixels in columns 10 and 11
        // have centres 10.5 and 11.5 and give x = 11. Without any red the weight is zero, and the
        // result is the origin instead of a division by zero. The area must keep clear of the leg
        // band, whose magenta is red as well.
        double weight = 0, x = 0, y = 0;
        for (int row = area.getY(); row < area.getBottom(); ++row)
            for (int column = area.getX(); column < area.getRight(); ++column)
            {
                const auto red = image.getPixelAt (column, row).getRed();
                weight += red;
                x += red * (column + 0.5);
                y += red * (row + 0.5);
            }
        return weight > 0 ? juce::Point<float> (static_cast<float> (x / weight), static_cast<float> (y / weight))
                          : juce::Point<float>();
    }

    // Draws single poses of a mascot that is never put on a desktop. The generator has a fixed
    // seed and the time comes from a field that stays still, so neither chance nor the real clock
    // can alter a picture. The preferences and the clock are declared before buddy because it goes
    // on reading them after it is built.
    struct Drawing : testing::Test
    {
        // The program's typeface for the texts, as the program draws them.
        tsh::HubTheme theme{false, tsh::BundleResources (TSH_BUILD_RESOURCES)};
        LearnerPreferences preferences;
        double clock = 100000;
        WindowBuddy buddy{preferences, juce::Random (1), [this] { return clock; }};
        tsh::test::TempFolder folder;
        int folders = 0;

        // The snapshot covers the component's own bounds at a scale of one, so a pixel's place in
        // the image is its place on the mascot.
        juce::Image draw (const Pose& pose, juce::Rectangle<int> bounds)
        {
            buddy.setBounds (bounds);
            buddy.showPose (pose);
            return buddy.createComponentSnapshot (buddy.getLocalBounds(), false);
        }

        /** Gives the mascot a fresh assets folder holding these pictures and nothing else. */
        void useAssets (const std::vector<std::pair<const char*, juce::Image>>& pictures)
        {
            // The counter gives each call a new folder, so a second call in one test cannot find
            // pictures left by the first. The tests for the older portrait name and for the
            // missing head file depend on this.
            const auto assets = juce::File (folder.path().string()).getChildFile ("assets-" + juce::String (++folders));
            for (auto& [name, picture] : pictures)
                ASSERT_TRUE (test::writePng (picture, assets.getChildFile (name)));
            buddy.setAssetFolder (assets);
        }
    };

    // The name also selects the reference picture, so renaming an entry means renaming or
    // rewriting its file.
    struct Picture
    {
        juce::String name;
        juce::Rectangle<int> bounds;
        Pose pose;
    };

    // Gives 36 pictures: 14 listed by hand, 8 instruments, 5 dance moves and 9 of the close-up.
    // Every moving quantity is a fixed number in the pose, which freezes the animation at one
    // moment.
    std::vector<Picture> everyPose()
    {
        std::vector<Picture> pictures{
            {"standing-100", sized (100), {}},
            {"standing-300", sized (300), {}},
            {"walking-rising-300", sized (300), {.tick = 3, .walking = true}},
            {"walking-falling-300", sized (300), {.tick = 9, .walking = true}},
            {"gaze-right-300", sized (300), {.gaze = {1, 0}}},
            {"gaze-up-left-300", sized (300), {.gaze = {-0.7f, -0.7f}}},
            {"wink-300", sized (300), {.expression = 1, .expressionShowing = true}},
            {"squint-300", sized (300), {.expression = 2, .expressionShowing = true}},
            {"wide-eyes-300", sized (300), {.expression = 3, .expressionShowing = true}},
            {"got-me-300", sized (300), {.performing = true, .caught = true, .sinceCue = 1000, .instrument = 3}},
            {"ha-300", sized (300), {.performing = true, .sinceCue = 2000, .instrument = 3}},
            {"ha-caught-300", sized (300), {.performing = true, .caught = true, .sinceCue = 3500, .instrument = 3}},
            {"instrument-guitar-100", sized (100), {.performing = true, .sinceCue = 500, .instrument = 4}},
            {"dance-move-2-100", sized (100), {.dancing = true, .danceMove = 2, .beats = 4.4, .groove = 0.09f}},
        };
        // The position in this list is the instrument's number in the pose, so the order must
        // follow the numbering: guitar is 4 here and in the smaller picture above. The words
        // themselves only go into the file names.
        const char* instruments[]{"saxophone", "flute", "keyboard", "drums", "guitar", "xylophone", "trumpet", "bass"};
        for (int i = 0; i < 8; ++i)
            pictures.push_back ({juce::String ("instrument-") + instruments[i] + "-300",
                                 sized (300),
                                 {.performing = true, .sinceCue = 500, .instrument = i}});
        for (int move = 0; move < 5; ++move)
            pictures.push_back ({"dance-move-" + juce::String (move) + "-300",
                                 sized (300),
                                 {.dancing = true, .danceMove = move, .beats = 4.4, .groove = 0.09f}});
        for (int frame : {0, 35, 69, 70, 81, 82, 94})
            pictures.push_back ({"close-up-frame-" + juce::String (frame), layer, {.approachFrame = frame, .home = homeSpot}});
        // Between ticks the frame is interpolated: 20 ms after frame 35 is frame 35.5.
        pictures.push_back (
            {"close-up-frame-35-and-a-half", layer, {.approachFrame = 35, .home = homeSpot, .sinceApproachStep = 20}});
        pictures.push_back ({"close-up-frame-10-gaze", layer, {.gaze = {1, -1}, .approachFrame = 10, .home = homeSpot}});
        return pictures;
    }
} // namespace

TEST_F (Drawing, EveryPoseMatchesItsReference)
{
    // Checked first, because without the portrait the mascot draws nothing and every picture below
    // would fail for the same reason.
    ASSERT_TRUE (assetFile ("generated/kiko-portrait-source.png").existsAsFile()) << "the build renders Kiko's artwork";
    ASSERT_TRUE (assetFile ("generated/kiko-head-retina.png").existsAsFile());
    for (auto& picture : everyPose())
    {
        SCOPED_TRACE (picture.name);
        const auto image = draw (picture.pose, picture.bounds);
        // A blank drawing would match a reference that had itself been written blank, so blankness
        // is tested apart from the comparison.
        EXPECT_FALSE (isTransparent (image));
        EXPECT_TRUE (test::matchesReference (image, picture.name));
    }
}

TEST_F (Drawing, WithTheInstrumentsOffASoundPoseShowsNoInstrument)
{
    const Pose playing{.performing = true, .sinceCue = 500, .instrument = 2};
    const auto withInstrument = draw (playing, sized (300));
    // Changed after the mascot was built, so the setting has to be read when it draws.
    preferences.instruments = false;
    const auto without = draw (playing, sized (300));

    EXPECT_TRUE (test::comparePictures (without, draw ({}, sized (300))).matches()) << "as standing";
    // Proves that the instrument does show with the setting on; otherwise the check above would
    // pass for a pose that never has one.
    EXPECT_FALSE (test::comparePictures (without, withInstrument).matches());
}

TEST_F (Drawing, WithoutItsPortraitTheMascotDrawsNothing)
{
    // The head picture is there and the portrait is not, so even the close-up, which could take
    // its head from this file, must stay empty.
    useAssets ({{"generated/kiko-head-retina.png", plain (headFile, 480, 408)}});
    const std::vector<Picture> poses{
        {"standing", sized (100), {}},
        {"performing", sized (300), {.performing = true, .caught = true, .sinceCue = 500}},
        {"dancing", sized (300), {.dancing = true, .danceMove = 1, .beats = 1.5, .groove = 0.09f}},
        {"close-up", layer, {.approachFrame = 70, .home = homeSpot}},
    };
    for (auto& pose : poses)
        EXPECT_TRUE (isTransparent (draw (pose.pose, pose.bounds))) << pose.name;
}

TEST_F (Drawing, APortraitTooSmallForItsBandsStillDrawsEveryPose)
{
    // One pixel: the body band and the close-up's body have no rows, the dance pieces no columns.
    useAssets ({{"generated/kiko-portrait-source.png", plain (headBand, 1, 1)}});
    const std::vector<Picture> poses{
        {"standing", sized (300), {}},
        {"walking", sized (300), {.tick = 3, .walking = true, .expression = 1, .expressionShowing = true}},
        {"dancing", sized (300), {.dancing = true, .danceMove = 3, .beats = 1.5, .groove = 0.09f}},
        {"close-up", layer, {.approachFrame = 50, .home = homeSpot}},
    };
    for (auto& pose : poses)
        EXPECT_FALSE (isTransparent (draw (pose.pose, pose.bounds))) << pose.name;
}

TEST_F (Drawing, ThePortraitMayGoByItsOlderName)
{
    useAssets ({{"generated/kiko-portrait-source.png", bandedPortrait()}});
    const auto underItsName = draw ({}, sized (300));

    // The new folder holds the portrait under the older name alone, so the mascot cannot fall back
    // on the picture used above.
    useAssets ({{"generated/window-buddy.png", bandedPortrait()}});
    const auto underTheOlderName = draw ({}, sized (300));

    EXPECT_FALSE (isTransparent (underTheOlderName));
    EXPECT_TRUE (test::comparePictures (underTheOlderName, underItsName).matches());
}

TEST_F (Drawing, TheCloseUpHeadComesFromItsOwnFileElseFromThePortrait)
{
    const Pose closeUp{.approachFrame = 70, .home = homeSpot};

    // The head file is plain yellow, a colour that none of the portrait's bands has, so counting
    // yellow and blue pixels tells which source the head came from.
    useAssets ({{"generated/kiko-portrait-source.png", bandedPortrait()},
                {"generated/kiko-head-retina.png", plain (headFile, 480, 408)}});
    const auto withHeadFile = draw (closeUp, layer);
    EXPECT_GT (countOf (withHeadFile, headFile), 5000);
    EXPECT_LT (countOf (withHeadFile, headBand), 600) << "only the portrait's head rows below the close-up's cut";

    // With the head file gone the counts change places: no yellow is left, and the blue band now
    // fills the head.
    useAssets ({{"generated/kiko-portrait-source.png", bandedPortrait()}});
    const auto cutFromThePortrait = draw (closeUp, layer);
    EXPECT_EQ (countOf (cutFromThePortrait, headFile), 0);
    EXPECT_GT (countOf (cutFromThePortrait, headBand), 5000);
}

TEST_F (Drawing, EachPartLandsWhereItsRulePutsIt)
{
    // At size 300 a figure unit is three pixels. Heads are measured on the head band, eyes by their
    // pale cover over it, legs by the lowest row of the leg band in each half.
    struct Case
    {
        const char* reason;
        Pose pose;
        bool reducedMotion;
        juce::Rectangle<float> head;
        float leftLegEnd, rightLegEnd;
        juce::Point<float> eyes;
    };
    // The leg ends follow from the lift and the leg lengths. At rest they are at 46. Lifted 2
    // units, with one leg a unit longer and the other a unit shorter, they are at 46 − 2 + 1 = 45
    // and 46 − 2 − 1 = 43. Lifted 1 unit they are at 46 and 44: the lift is smaller, but the legs
    // still differ by 2.
    const Case cases[]{
        {"at rest the head fills (3, 2, 30, 26) and the legs end at 46", {}, false, {3, 2, 30, 26}, 46, 46, {18.4f, 16}},
        {"walking at sin(3 × 0.55) ≈ 1: up 2 units, the left leg 10 long, the right 8",
         {.tick = 3, .walking = true},
         false,
         {3, 0, 30, 26},
         45,
         43,
         {18.4f, 14}},
        {"walking at sin(9 × 0.55) ≈ −1: up 2 units, the left leg 8 long, the right 10",
         {.tick = 9, .walking = true},
         false,
         {3, 0, 30, 26},
         43,
         45,
         {18.4f, 14}},
        {"walking at sin(0.55) ≈ 0.5: up 1 unit", {.tick = 1, .walking = true}, false, {3, 1, 30, 26}, 46, 44, {18.4f, 15}},
        {"with reduced motion walking does not bob", {.tick = 3, .walking = true}, true, {3, 2, 30, 26}, 46, 46, {18.4f, 16}},
        {"looking right moves the head 1.2 units and the eyes 1.65",
         {.gaze = {1, 0}},
         false,
         {4.2f, 2, 30, 26},
         46,
         46,
         {20.05f, 16}},
        {"looking down moves the head 0.7 units and the eyes 1", {.gaze = {0, 1}}, false, {3, 2.7f, 30, 26}, 46, 46, {18.4f, 17}},
    };
    useAssets ({{"generated/kiko-portrait-source.png", bandedPortrait()}});
    constexpr float unit = 3;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        // Set for each case, so the one case with reduced motion does not affect those after it.
        preferences.reducedMotion = c.reducedMotion;
        const auto image = draw (c.pose, sized (300));

        const auto head = boxOf (image, headBand, image.getBounds()).toFloat();
        const auto expected = c.head * unit;
        EXPECT_NEAR (head.getX(), expected.getX(), 1.0f);
        EXPECT_NEAR (head.getY(), expected.getY(), 1.0f);
        EXPECT_NEAR (head.getRight(), expected.getRight(), 1.0f);
        EXPECT_NEAR (head.getBottom(), expected.getBottom(), 1.0f);

        // Cuts the picture between the legs, at pixel 54 of 108, so that each leg's lowest row is
        // found separately. The tolerance of one pixel is a third of a unit, well below the 6
        // pixels by which the legs differ while walking.
        const auto half = image.getWidth() / 2;
        EXPECT_NEAR (static_cast<float> (boxOf (image, legBand, image.getBounds().withWidth (half)).getBottom()),
                     c.leftLegEnd * unit, 1.0f);
        EXPECT_NEAR (static_cast<float> (boxOf (image, legBand, image.getBounds().withTrimmedLeft (half)).getBottom()),
                     c.rightLegEnd * unit, 1.0f);

        // In figure units this area runs from 12 to 26 across and from 10 to 22 down. That is
        // inside the head in all the cases and above the leg band, so the red found here is that
        // of the eyes.
        const auto eyes = eyesCentre (image, {36, 30, 42, 36});
        // The tolerance is tight enough to tell the eyes' own movement from the head's: looking
        // right, they go 1.65 − 1.2 = 0.45 units further, which is 1.35 pixels.
        EXPECT_NEAR (eyes.x, c.eyes.x * unit, 0.3f);
        EXPECT_NEAR (eyes.y, c.eyes.y * unit, 0.3f);
    }
}

TEST (PictureComparison, ToleratesRoundingButNotAChangedBlockOfPixels)
{
    const auto reference =
        test::readPng (juce::File (TSH_PROJECT_SOURCE_DIR).getChildFile ("tests/buddy/reference/standing-300.png"));
    ASSERT_TRUE (reference.isValid());

    // A juce::Image is a handle to shared pixels, so a plain assignment would change the reference
    // along with it.
    auto rounded = reference.createCopy();
    for (int y = 0; y < rounded.getHeight(); ++y)
        for (int x = 0; x < rounded.getWidth(); ++x)
            if (auto pixel = rounded.getPixelAt (x, y); pixel.getAlpha() == 255)
                rounded.setPixelAt (x, y,
                                    juce::Colour (static_cast<juce::uint8> (std::max (0, pixel.getRed() - 2)), pixel.getGreen(),
                                                  pixel.getBlue()));
    EXPECT_TRUE (test::comparePictures (rounded, reference).matches());

    auto changed = reference.createCopy();
    // Nine pixels out of 108 × 144: a small change must fail even though nearly the whole picture
    // is equal.
    changed.clear ({50, 40, 3, 3}, juce::Colours::orange);
    EXPECT_FALSE (test::comparePictures (changed, reference).matches());

    EXPECT_FALSE (test::comparePictures (reference.rescaled (107, 144), reference).matches()) << "a different size";
}

TEST (CloseUpPose, StandsOnTheFeetLineAsWideAsTheLayerAndRoomAllow)
{
    struct Case
    {
        const char* reason;
        juce::Rectangle<float> layer;
        float maxWidth, headFraction;
        juce::Rectangle<float> pose;
    };
    // The figure is centred on x = 18, so its left edge is 18 − width / 2: −22 for a width of 80,
    // 3 for 30. In the last case the layer ends at x = 40, which is 22 from the centre and nearer
    // than its left edge, so the width is 2 × 22 = 44. In the case before it, the layer's top at
    // −4 leaves 46 + 4 = 50 for the height.
    const Case cases[]{
        {"a layer much larger than the figure: the largest width",
         {-1000, -1000, 3000, 3000},
         80,
         0.577f,
         {-22, 46 - 98.0946f, 80, 98.0946f}},
        {"never narrower than 30, which is 44 tall", {-1000, -1000, 3000, 3000}, 10, 0.577f, {3, 2, 30, 44}},
        {"a figure 30 wide is 44 tall whatever the head's share", {-1000, -1000, 3000, 3000}, 30, 0.2f, {3, 2, 30, 44}},
        {"50 units of room above the feet", {-100, -4, 236, 60}, 200, 0.577f, {18 - 35.25f / 2, -4, 35.25f, 50}},
        {"a layer narrower than the largest width", {-10, -1000, 50, 2000}, 200, 0.577f, {-4, 0, 44, 0}},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.reason);
        const auto pose = buddyCloseUpPose (c.layer, c.maxWidth, c.headFraction);
        EXPECT_NEAR (pose.getWidth(), c.pose.getWidth(), 0.01f);
        EXPECT_NEAR (pose.getX(), c.pose.getX(), 0.01f);
        // The feet stay on this line in every case, so the top follows from the height and needs
        // no check of its own.
        EXPECT_FLOAT_EQ (pose.getBottom(), 46.0f);
        // A height of 0 in the table means that the case leaves the height unchecked.
        if (c.pose.getHeight() > 0)
        {
            EXPECT_NEAR (pose.getHeight(), c.pose.getHeight(), 0.01f);
        }
    }
}

TEST (PortraitCuts, MirrorTheArmsAndClearTheHandOnce)
{
    // 51 × 100: the head ends at row 59, the body at row 81; each pixel tells where it came from.
    juce::Image portrait (juce::Image::ARGB, 51, 100, true);
    // Red holds the column and green the row, at most 4 × 50 = 200 and 2 × 99 = 198, so both fit
    // in a byte and no two pixels are alike. Full alpha keeps the values exact when they are read
    // back.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 51; ++x)
            portrait.setPixelAt (x, y,
                                 juce::Colour (static_cast<juce::uint8> (4 * x), static_cast<juce::uint8> (2 * y), 255,
                                               static_cast<juce::uint8> (255)));
    const auto from = [&] (int x, int y) { return portrait.getPixelAt (x, y); };
    const auto clear = juce::Colour();

    EXPECT_EQ (nearest (103.84), 104);
    EXPECT_EQ (nearest (2.5), 2) << "halves go to the even neighbour";
    EXPECT_EQ (nearest (3.5), 4);
    EXPECT_EQ (nearest (-0.5), 0);

    const auto body = symmetricBodyOf (portrait), head = headCropOf (portrait), closeUp = closeUpImageOf (portrait);
    // The body band is rows 59 to 80 of the portrait, 81 − 59 = 22 of them, so row 21 of this cut
    // is row 80 there.
    EXPECT_EQ (body.getBounds(), juce::Rectangle<int> (0, 0, 51, 22));
    EXPECT_EQ (head.getBounds(), juce::Rectangle<int> (0, 0, 51, 59));
    EXPECT_EQ (closeUp.getBounds(), portrait.getBounds());

    struct Case
    {
        const char* reason;
        const juce::Image& cut;
        juce::Point<int> at;
        juce::Colour expected;
    };
    // In a width of 51, column x mirrors to 50 − x: 40 takes its pixel from 10, 33 from 17, 50
    // from 0, and 25 stays itself. The points sit on both sides of each edge: the head is cleared
    // from (42, 55) to (50, 58), and the close-up's mirrored arm reaches from (33, 54) to (50,
    // 87). A cut that is off by one row or column there fails.
    const Case cases[]{
        {"the body's left half is the body band as it is", body, {10, 0}, from (10, 59)},
        {"its middle column of an odd width is itself", body, {25, 5}, from (25, 64)},
        {"its right half is the left half mirrored", body, {40, 21}, from (10, 80)},
        {"the head's corner where a hand may reach is cleared", head, {42, 55}, clear},
        {"to the head's last row and right edge", head, {50, 58}, clear},
        {"left of the corner the head is as it is", head, {41, 55}, from (41, 55)},
        {"above the corner too", head, {42, 54}, from (42, 54)},
        {"the close-up's right arm is the left one mirrored", closeUp, {33, 54}, from (17, 54)},
        {"to its corner", closeUp, {50, 87}, from (0, 87)},
        {"left of the arm the close-up is as it is", closeUp, {32, 54}, from (32, 54)},
        {"below the arm too", closeUp, {33, 88}, from (33, 88)},
        {"above the arm too", closeUp, {33, 53}, from (33, 53)},
    };
    for (auto& c : cases)
        EXPECT_EQ (c.cut.getPixelAt (c.at.x, c.at.y), c.expected) << c.reason;
}
} // namespace tn::ui
