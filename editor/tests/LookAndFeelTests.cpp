/*
 * Pixel tests for the editor's look-and-feel classes. The rotary knob is drawn through
 * drawRotarySlider and compared with a reference built here from the same frame strip and pointer
 * image, first with distinctive synthetic images swapped into JUCE's image cache and then with the
 * embedded artwork. The notification badge is probed pixel by pixel and must look the same in
 * every button state. Each switch look-and-feel must paint nothing for a toggle without text.
 * ScopedSyntheticKnobImages lives only inside the tests that declare it, and its destructor
 * empties the cache so later lookups decode the real images again.
 */
#include "editor/tests/EditorTestFixture.h"

#include "BinaryData.h"
#include "editor/CustomLookAndFeel.h"

using namespace EditorTestSupport;

namespace
{
    juce::Image knobFrameStrip()
    {
        // Goes through ImageCache, so while ScopedSyntheticKnobImages is alive this returns the
        // synthetic strip rather than the decoded PNG.
        return juce::ImageCache::getFromMemory (BinaryData::knobFrameStrip_png, BinaryData::knobFrameStrip_pngSize);
    }

    juce::Image pointerImage (bool lit)
    {
        // Also a cache lookup, so the synthetic pointers replace these too while the scoped object
        // exists.
        return lit ? juce::ImageCache::getFromMemory (BinaryData::pointerOnImage_png, BinaryData::pointerOnImage_pngSize)
                   : juce::ImageCache::getFromMemory (BinaryData::pointerOffImage_png, BinaryData::pointerOffImage_pngSize);
    }

    // A slider position whose angle (position x 270 - 135, in single precision) is
    // exactly the given angle, so whole-degree boundaries are hit on the dot.
    float positionForAngle (float angleDeg)
    {
        // The first guess is computed in double, but float rounding can still leave the knob's
        // single-precision product one step away from the angle.
        auto position = (float) (((double) angleDeg + 135.0) / 270.0);

        // Each pass moves one float step towards the side that closes the gap, stopping on an
        // exact hit or after 64 steps.
        for (int i = 0; i < 64 && position * 270.0f - 135.0f != angleDeg; ++i)
            position = std::nextafter (position, position * 270.0f - 135.0f < angleDeg ? 2.0f : -1.0f);

        return position;
    }

    // Draws into a fresh 66×66 image with a throwaway slider; 1.2 and 5.1 go in as the start and
    // end angles, while the expected images use the position-based sweep from -135 to 135 degrees.
    juce::Image renderKnob (CustomLookAndFeel_RotarySlider& lookAndFeel, float position,
                            juce::Rectangle<int> area = { 0, 0, 66, 66 })
    {
        juce::Slider slider;
        auto image = blankImage (66, 66);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position,
                                      1.2f, 5.1f, slider);
        return image;
    }

    // Frame `row` of the strip at (2, 2), the pointer turned by JUCE about its centre.
    juce::Image expectedKnob (int row, float angleDeg, bool lit)
    {
        const auto strip = knobFrameStrip();
        auto image = blankImage (66, 66);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Row r starts at y = r × 62 in the strip, so row 2 is the slice from 124 to 186; the
        // 2-pixel offset centres the 62-pixel frame in 66 pixels.
        g.drawImageAt (strip.getClippedImage ({ 0, row * 62, 62, 62 }), 2, 2);
        // Turned about (33, 33), the centre of the 66×66 image, by the angle converted to radians.
        g.drawImageTransformed (pointerImage (lit),
                                juce::AffineTransform::rotation (juce::degreesToRadians (angleDeg), 33.0f, 33.0f));
        return image;
    }

    // Replaces the decoded knob images in JUCE's image cache (keyed by the embedded
    // data's address) with synthetic ones whose frames and pointer turns are easy to
    // tell apart, whatever the artwork looks like.
    class ScopedSyntheticKnobImages
    {
    public:
        ScopedSyntheticKnobImages()
        {
            // Drops unreferenced cache entries before the synthetic images are added under the
            // same keys.
            juce::ImageCache::releaseUnusedImages();

            // Three 62-pixel frames stacked like the real strip, each a different colour, with the
            // white square shifted 15 pixels right per row so no two frames match.
            strip = blankImage (62, 186);
            {
                juce::Graphics g (strip);
                const juce::Colour rowColours[] = { juce::Colours::darkblue, juce::Colours::darkgreen, juce::Colours::darkred };

                for (int row = 0; row < 3; ++row)
                {
                    g.setColour (rowColours[row]);
                    g.fillEllipse (0.0f, (float) (row * 62), 62.0f, 62.0f);
                    g.setColour (juce::Colours::white);
                    g.fillRect (10 + row * 15, row * 62 + 10, 8, 8);   // the highlight moves
                }
            }

            // Both pointers share one shape and differ only in colour, so a wrong choice of lit or
            // unlit image shows in the pixels.
            for (auto* pointer : { &pointerOn, &pointerOff })
            {
                *pointer = blankImage (66, 66);
                juce::Graphics g (*pointer);
                g.setColour (pointer == &pointerOn ? juce::Colours::orange : juce::Colours::grey);
                g.fillRect (31, 6, 4, 27);    // the mark, straight up from the centre
                g.fillRect (35, 6, 6, 4);     // a flag, so mirror images differ
            }

            // Registered only after all three images are fully painted.
            add (strip, BinaryData::knobFrameStrip_png);
            add (pointerOn, BinaryData::pointerOnImage_png);
            add (pointerOff, BinaryData::pointerOffImage_png);
        }

        ~ScopedSyntheticKnobImages()
        {
            // Releasing the members leaves the cache as the only holder, so releaseUnusedImages
            // can drop the synthetic images and the next getFromMemory decodes the embedded PNG
            // again.
            strip = pointerOn = pointerOff = {};
            juce::ImageCache::releaseUnusedImages();
        }

    private:
        static void add (const juce::Image& image, const void* data)
        {
            // The jassert checks that a lookup by the same data address, with any size, now finds
            // this image.
            juce::ImageCache::addImageToCache (image, (juce::int64) (juce::pointer_sized_int) data);
            jassert (juce::ImageCache::getFromMemory (data, 0) == image);
        }

        juce::Image strip, pointerOn, pointerOff;
    };
}

// Each case, with both pointer images, must match its expected row exactly and differ from the
// other two rows and from the other pointer image, which pins down both the frame choice and the
// effect of enabled.
TEST (KnobDrawing, FrameRowFollowsWholeDegreesAndPointerTurnsAboutItsCentre)
{
    struct Case { float angleDeg; int row; };

    // Angles of ±0.9 degrees stay in row 0, while whole degrees from 1 upward and from -1 downward
    // pick the rows listed.
    const Case cases[] =
    {
        { -135.0f, 0 },   // position 0
        { -67.5f,  2 },   // position 0.25: -67 % 3 == -1
        { 0.0f,    0 },   // position 0.5
        { 67.5f,   1 },   // position 0.75: 67 % 3 == 1
        { 135.0f,  0 },   // position 1
        { 0.9f,    0 }, { -0.9f, 0 },
        { 1.0f,    1 }, { 2.0f,  2 }, { 3.0f, 0 },
        { -1.0f,   2 }, { -2.0f, 2 }, { -3.0f, 0 },
    };

    const ScopedSyntheticKnobImages images;
    CustomLookAndFeel_RotarySlider lookAndFeel;

    for (bool lit : { true, false })
    {
        // enabled selects the lit or unlit pointer image.
        lookAndFeel.enabled = lit;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("angle ") + juce::String (c.angleDeg) + (lit ? " lit" : " unlit"));

            // positionForAngle makes the knob's own angle computation land exactly on c.angleDeg,
            // so the whole-degree cases sit right on their boundary.
            const auto drawn = renderKnob (lookAndFeel, positionForAngle (c.angleDeg));

            EXPECT_EQ (countDifferentPixels (drawn, expectedKnob (c.row, c.angleDeg, lit), 1), 0);

            for (int otherRow = 0; otherRow < 3; ++otherRow)
            {
                if (otherRow != c.row)
                {
                    EXPECT_GT (countDifferentPixels (drawn, expectedKnob (otherRow, c.angleDeg, lit), 1), 0);
                }
            }

            EXPECT_GT (countDifferentPixels (drawn, expectedKnob (c.row, c.angleDeg, ! lit), 1), 0);
        }
    }
}

TEST (KnobDrawing, PointerIsTurnedClockwiseAboutItsCentre)
{
    const ScopedSyntheticKnobImages images;
    CustomLookAndFeel_RotarySlider lookAndFeel;
    lookAndFeel.enabled = true;

    // Row 1 for both 67.5 and 1 degree, so only the pointer tells them apart.
    const auto turned = renderKnob (lookAndFeel, 0.75f);
    // Position 0.75 is 67.5 degrees; it must match the 67.5-degree reference and not the 1-degree
    // one that uses the same frame.
    EXPECT_EQ (countDifferentPixels (turned, expectedKnob (1, 67.5f, true), 1), 0);
    EXPECT_GT (countDifferentPixels (turned, expectedKnob (1, 1.0f, true), 1), 0);

    // Lower right at position 1: the mark's tip lands right of and below the centre.
    const auto end = renderKnob (lookAndFeel, 1.0f);
    // The mark's point (33, 8), 25 pixels above the centre, turned by 135 degrees lands near
    // (50.7, 50.7): x = 33 + 25·sin 135°, y = 33 − 25·cos 135°, which is lower right only for a
    // clockwise turn on screen.
    const auto tip = juce::Point<float> (33.0f, 8.0f).transformedBy (juce::AffineTransform::rotation (juce::degreesToRadians (135.0f), 33.0f, 33.0f));
    EXPECT_GT (tip.x, 33.0f);
    EXPECT_GT (tip.y, 33.0f);
    // The pixel at the truncated tip, (50, 50), must carry the lit pointer's orange.
    EXPECT_EQ (end.getPixelAt ((int) tip.x, (int) tip.y).getARGB(), juce::Colours::orange.getARGB());
}

// With no scoped replacement, the cache decodes the embedded PNGs, and the same reference
// construction must match them at 67.5 and -67.5 degrees for both pointers.
TEST (KnobDrawing, RealArtworkIsDrawnTheSameWay)
{
    CustomLookAndFeel_RotarySlider lookAndFeel;

    for (bool lit : { true, false })
    {
        lookAndFeel.enabled = lit;
        EXPECT_EQ (countDifferentPixels (renderKnob (lookAndFeel, 0.75f), expectedKnob (1, 67.5f, lit), 1), 0);
        EXPECT_EQ (countDifferentPixels (renderKnob (lookAndFeel, 0.25f), expectedKnob (2, -67.5f, lit), 1), 0);
    }
}

TEST (KnobDrawing, IgnoresTheBoundsItIsGiven)
{
    CustomLookAndFeel_RotarySlider lookAndFeel;
    const auto standard = renderKnob (lookAndFeel, 0.3f);

    // A shifted, resized area and one smaller than the knob both give the default pixels, so the
    // knob always lands in the same place whatever rectangle it is handed.
    EXPECT_EQ (countDifferentPixels (renderKnob (lookAndFeel, 0.3f, { 10, 7, 100, 40 }), standard), 0);
    EXPECT_EQ (countDifferentPixels (renderKnob (lookAndFeel, 0.3f, { 0, 0, 20, 20 }), standard), 0);
}

TEST (NotificationBadge, RedDiscWithWhiteExclamationMarkInEveryState)
{
    CustomLookAndFeel_NoticationBtn lookAndFeel;
    juce::ImageButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (24, 24);

    auto someImage = blankImage (5, 5);
    // Supplies images for the normal, over and down states; the probes show the badge does not
    // come from them.
    button.setImages (false, false, false, someImage, 1.0f, {}, someImage, 1.0f, {}, someImage, 1.0f, {});

    const auto snapshot = [&] { return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f); };

    const auto idle = snapshot();

    const auto red = juce::Colour (0xffff0000);
    const auto white = juce::Colour (0xffffffff);

    struct Probe { int x, y; juce::Colour colour; };

    // The bar and dot run down the centre columns 11 to 12, the gap at y 15 to 16 and the disc
    // around them are pure red, and the four corners outside the disc stay transparent.
    const Probe probes[] =
    {
        { 12, 4, white }, { 11, 9, white }, { 12, 13, white },    // bar
        { 11, 17, white }, { 12, 20, white },                     // dot
        { 12, 15, red }, { 12, 16, red },                         // gap between bar and dot
        { 12, 2, red }, { 12, 22, red }, { 3, 12, red }, { 20, 12, red }, { 9, 8, red }, { 14, 18, red },
        { 0, 0, juce::Colours::transparentBlack }, { 23, 0, juce::Colours::transparentBlack },
        { 0, 23, juce::Colours::transparentBlack }, { 23, 23, juce::Colours::transparentBlack },
    };

    for (const auto& probe : probes)
        EXPECT_EQ (idle.getPixelAt (probe.x, probe.y).getARGB(), probe.colour.getARGB())
            << "at " << probe.x << ", " << probe.y;

    button.setState (juce::Button::buttonOver);
    // Hovering must not change a single pixel, and neither must pressing below.
    EXPECT_EQ (countDifferentPixels (snapshot(), idle), 0);

    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (countDifferentPixels (snapshot(), idle), 0);

    button.setState (juce::Button::buttonNormal);
    button.setToggleState (true, juce::dontSendNotification);
    auto otherImage = blankImage (24, 24);
    otherImage.clear (otherImage.getBounds(), juce::Colours::green);
    // Even when toggled on and given opaque green 24×24 images, the button still matches idle, so
    // neither the toggle state nor the images reach the drawing.
    button.setImages (false, false, false, otherImage, 1.0f, {}, otherImage, 1.0f, {}, otherImage, 1.0f, {});
    EXPECT_EQ (countDifferentPixels (snapshot(), idle), 0);

    // Detaches the look-and-feel while both locals still exist.
    button.setLookAndFeel (nullptr);
}

TEST (SwitchLookAndFeels, ToggleWithoutTextPaintsNothingOnOrOff)
{
    CustomLookAndFeel_EnableBtn enable;
    CustomLookAndFeel_SideChainBtn sideChain;
    CustomLookAndFeel_MSBtn ms;
    CustomLookAndFeel_AutoReleaseBtn autoRelease;
    CustomLookAndFeel_LimitBtn limit;

    // The five switch look-and-feels are each tried on a text-less toggle across both toggle
    // states and three button states, giving six snapshots apiece that must all be fully
    // transparent.
    for (auto* lookAndFeel : std::initializer_list<juce::LookAndFeel*> { &enable, &sideChain, &ms, &autoRelease, &limit })
    {
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (lookAndFeel);
        toggle.setSize (98, 39);

        for (bool on : { false, true })
        {
            toggle.setToggleState (on, juce::dontSendNotification);

            for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
            {
                toggle.setState (state);
                EXPECT_TRUE (isFullyTransparent (toggle.createComponentSnapshot (toggle.getLocalBounds(), true, 1.0f)));
            }
        }

        // Detached before the toggle and the look-and-feel go out of scope.
        toggle.setLookAndFeel (nullptr);
    }
}
