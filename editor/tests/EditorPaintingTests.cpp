/*
 * Checks the editor's painting by swapping its embedded artwork in JUCE's image cache for
 * generated images whose pixel colours encode where each pixel came from, painting into a 960x512
 * image, and decoding the result back into glyph corners, filled rectangles and bar rows. The
 * fixture installs the generated images in SetUp and switches the editor on, and its artwork
 * member outlives the editor. Parameterised suites drive the numeric readout directly, including
 * under a decimal-comma C locale, and step each meter bar through successive paints. Meter heights
 * carry over between paints, so paint order matters. The enable-off test uses the real embedded
 * artwork instead.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editor/tests/EditorUnderTest.h"
#include "testsupport/ScopedEnvironmentVariable.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

using EditorTests::EditorUnderTest;

namespace
{
    //==============================================================================
    // Stand-in artwork. JUCE's image cache keys an embedded image by the address of
    // its data, so an image cached under that address is what the editor draws.
    // Each stand-in encodes where a pixel came from, which makes the drawing
    // checkable without depending on the real artwork.

    juce::int64 cacheKeyOf (const void* data)
    {
        // Going through pointer_sized_int makes the pointer-to-integer conversion well formed on
        // both 32- and 64-bit builds before widening to int64.
        return (juce::int64) (juce::pointer_sized_int) data;
    }

    // Keeps its own reference to every image it puts in the cache, so the replacement stays cached
    // while the test runs.
    class ScopedArtwork
    {
    public:
        ~ScopedArtwork()
        {
            // The map is cleared first so the cache holds the only reference; releaseUnusedImages
            // can then evict the replacements and later code loads the real artwork again.
            images.clear();
            juce::ImageCache::releaseUnusedImages();
        }

        // Returns false when the real image could not be displaced from the cache.
        bool replace (const char* data, int size, const juce::Image& standIn)
        {
            // Dropping an earlier replacement for the same data and then releasing unused images
            // lets a second replacement of the same artwork take its place, as the grey-fill test
            // does.
            images.erase (data);
            juce::ImageCache::releaseUnusedImages();
            juce::ImageCache::addImageToCache (standIn, cacheKeyOf (data));
            images[data] = standIn;
            // The check goes through getFromMemory with the same data and size, so a true result
            // means a lookup of that artwork yields this image.
            return juce::ImageCache::getFromMemory (data, size) == standIn;
        }

    private:
        // Keyed by the artwork's data address, one entry per replaced artwork; replacing again
        // overwrites the entry.
        std::map<const void*, juce::Image> images;
    };

    juce::Image solidImage (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // Each cell of the digit strip is 22 rows tall; the strip stacks 12 cells, with 0 to 9 in
    // cells 0 to 9, the minus in cell 10 and the point in cell 11, as findGlyphs decodes them.
    constexpr int glyphHeight = 22;

    // Digit strip stand-in: red tells the glyph row, green the source column and blue
    // the row inside the glyph.
    juce::Colour stripColour (int glyphRow, int column, int rowInGlyph)
    {
        // Worked example: glyph row 7, column 3, row 5 gives (125, 70, 105). Red spans 20 to 185,
        // green 10 to 230 and blue 100 to 121, which are the ranges findGlyphs accepts.
        return juce::Colour ((juce::uint8) (20 + 15 * glyphRow), (juce::uint8) (10 + 20 * column),
                             (juce::uint8) (100 + rowInGlyph), (juce::uint8) 255);
    }

    juce::Image standInDigitStrip()
    {
        // The strip is 12 pixels wide and 12 * 22 = 264 rows tall, the size the DigitGlyph test
        // asserts for the real strip.
        juce::Image strip (juce::Image::ARGB, 12, 12 * glyphHeight, true);

        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x = 0; x < strip.getWidth(); ++x)
                strip.setPixelAt (x, y, stripColour (y / glyphHeight, x, y % glyphHeight));

        return strip;
    }

    // Bar stand-ins: red tags the bar, green tells the source row, blue the column.
    constexpr juce::uint8 levelBarTag = 201, gainReductionBarTag = 202;

    // The bar is 18 wide and 178 tall, so green holds the source row 0 to 177 and blue holds 150
    // to 167. A red of 201 or 202 lies outside the glyph red grid, so findGlyphs never mistakes
    // bar pixels for glyphs.
    juce::Image standInBar (juce::uint8 tag)
    {
        juce::Image bar (juce::Image::ARGB, 18, 178, true);

        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
                bar.setPixelAt (x, y, juce::Colour (tag, (juce::uint8) y, (juce::uint8) (150 + x), (juce::uint8) 255));

        return bar;
    }

    // These are mutually distinct opaque colours, so isFilledWith can tell which image, if any,
    // covers a given rectangle.
    const juce::Colour backgroundOnColour { 0xff0a141e };
    const juce::Colour backgroundOffColour { 0xff1e140a };
    const juce::Colour sideChainColour { 0xff00ff01 };
    const juce::Colour msColour { 0xff00ff02 };
    const juce::Colour autoReleaseColour { 0xff00ff03 };
    const juce::Colour limitColour { 0xff00ff04 };
    const juce::Colour pressedColour { 0xffff00fe };

    //==============================================================================
    struct Glyph
    {
        char character;
        int x, y;
        // This is the count of decoded pixels that belong to this corner. Because it takes part in
        // ==, a clipped or partly overdrawn glyph compares unequal to a whole one.
        int pixels;

        bool operator== (const Glyph& other) const
        {
            return character == other.character && x == other.x && y == other.y && pixels == other.pixels;
        }
    };

    // gtest uses this to print the glyph vectors when an EXPECT_EQ on them fails.
    std::ostream& operator<< (std::ostream& os, const Glyph& g)
    {
        return os << "'" << g.character << "'@(" << g.x << "," << g.y << ")x" << g.pixels;
    }

    // The minus and the point occupy only part of their 12-wide cell: the minus uses columns 2 to
    // 11 (width 10) and the point columns 3 to 8 (width 6), matching the cells in the DigitGlyph
    // test.
    int glyphWidth (char c)     { return c == '-' ? 10 : c == '.' ? 6 : 12; }
    int glyphSourceX (char c)   { return c == '-' ? 2 : c == '.' ? 3 : 0; }

    // Every stand-in glyph drawn into the image, with the top-left corner it was
    // drawn at and how many of its pixels show (a whole glyph shows width x 22).
    std::vector<Glyph> findGlyphs (const juce::Image& image)
    {
        // Keyed by (y, x, character), so iteration yields glyphs in the same y-then-x order that
        // expectedGlyphs and sortedByPosition produce, which lets the vectors be compared
        // directly.
        std::map<std::tuple<int, int, char>, int> found;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                const int r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();

                // This skips every pixel that cannot come from the strip encoding: non-opaque
                // pixels (including the untouched transparent ones), reds and greens off their 15
                // and 20 steps, and blues outside the 22 glyph rows.
                if (colour.getAlpha() != 255 || r < 20 || r > 185 || (r - 20) % 15 != 0
                    || g < 10 || g > 230 || (g - 10) % 20 != 0 || b < 100 || b >= 100 + glyphHeight)
                    continue;

                const int glyphRow = (r - 20) / 15;
                const char c = glyphRow < 10 ? (char) ('0' + glyphRow) : glyphRow == 10 ? '-' : '.';
                const int sourceColumn = (g - 10) / 20;

                // Each pixel votes for the corner it implies. For example, a point drawn at x 332
                // puts its source column 5 at screen x 334, giving 334 - (5 - 3) = 332, with row
                // (b - 100) subtracted from y.
                ++found[{ y - (b - 100), x - (sourceColumn - glyphSourceX (c)), c }];
            }
        }

        std::vector<Glyph> glyphs;

        for (const auto& [where, count] : found)
            glyphs.push_back ({ std::get<2> (where), std::get<1> (where), std::get<0> (where), count });

        return glyphs;
    }

    // The glyphs a readout should show: the characters and the x of each.
    std::vector<Glyph> expectedGlyphs (const std::string& characters, std::vector<int> xs, int y)
    {
        // xs must hold at least one x per character. Each expected glyph counts as whole, width
        // times 22 pixels, and all share the one y.
        std::vector<Glyph> glyphs;

        for (size_t i = 0; i < characters.size(); ++i)
            glyphs.push_back ({ characters[i], xs[i], y, glyphWidth (characters[i]) * glyphHeight });

        std::sort (glyphs.begin(), glyphs.end(), [] (const Glyph& a, const Glyph& b)
                   { return std::tie (a.y, a.x) < std::tie (b.y, b.x); });
        return glyphs;
    }

    // Uses the same ordering as expectedGlyphs, so concatenated readouts from several rows can be
    // compared with findGlyphs' output.
    std::vector<Glyph> sortedByPosition (std::vector<Glyph> glyphs)
    {
        std::sort (glyphs.begin(), glyphs.end(), [] (const Glyph& a, const Glyph& b)
                   { return std::tie (a.y, a.x) < std::tie (b.y, b.x); });
        return glyphs;
    }

    // The comparison is exact, alpha included, so a transparent or partly blended pixel fails. An
    // empty area counts as filled.
    bool isFilledWith (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != colour)
                    return false;

        return true;
    }

    // What a bar shows in its column: rows holding the bar stand-in, and whether every
    // one of them is a whole, unscaled row of the image at its expected offset.
    struct BarView
    {
        // rows counts screen rows with any bar pixel. top and bottom are the first and last such
        // rows, and stay -1 when nothing shows.
        int rows = 0, top = -1, bottom = -1;
        bool unscaled = true;
    };

    // A pixel belongs to the bar when it is opaque and its red equals the tag. Its blue must equal
    // 150 plus its column and its green the row y - sourceRowOffset, otherwise unscaled turns
    // false, which catches stretching, shifting or drawing the wrong rows.
    BarView viewBar (const juce::Image& image, int x, juce::uint8 tag, int sourceRowOffset)
    {
        BarView view;

        // Above the readouts, which lie from y 280 downwards.
        for (int y = 60; y < 276; ++y)
        {
            int hits = 0;

            // The scan covers the 18 columns of the bar image, starting at the bar's screen x.
            for (int column = 0; column < 18; ++column)
            {
                const auto colour = image.getPixelAt (x + column, y);

                if (colour.getAlpha() == 255 && colour.getRed() == tag)
                {
                    ++hits;
                    view.unscaled = view.unscaled && colour.getBlue() == 150 + column
                                                  && colour.getGreen() == y - sourceRowOffset;
                }
            }

            if (hits > 0)
            {
                // A row with only some of its 18 columns drawn also counts as not unscaled.
                view.unscaled = view.unscaled && hits == 18;
                ++view.rows;
                view.top = view.top < 0 ? y : view.top;
                view.bottom = y;
            }
        }

        return view;
    }

    // A level bar shows the bottom rows of its image ending at y 268: screen row y
    // always shows image row y - 91. The gain-reduction bar shows the top rows from y 93.
    constexpr int levelRowOffset = 91, gainReductionRowOffset = 93;

    //==============================================================================
    class EditorPaintingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            using namespace BinaryData;
            // An ASSERT failure here ends SetUp and gtest skips the test body, so no test runs
            // against a half-replaced set of artwork.
            ASSERT_TRUE (artwork.replace (backgroundOnImage_png, backgroundOnImage_pngSize, solidImage (960, 512, backgroundOnColour)));
            ASSERT_TRUE (artwork.replace (backgroundOffImage_png, backgroundOffImage_pngSize, solidImage (960, 512, backgroundOffColour)));
            ASSERT_TRUE (artwork.replace (sideChainLitImage_png, sideChainLitImage_pngSize, solidImage (98, 39, sideChainColour)));
            ASSERT_TRUE (artwork.replace (msLitImage_png, msLitImage_pngSize, solidImage (98, 39, msColour)));
            ASSERT_TRUE (artwork.replace (autoReleaseLitImage_png, autoReleaseLitImage_pngSize, solidImage (98, 39, autoReleaseColour)));
            ASSERT_TRUE (artwork.replace (limitLitImage_png, limitLitImage_pngSize, solidImage (98, 39, limitColour)));
            ASSERT_TRUE (artwork.replace (holdResetPressedImage_png, holdResetPressedImage_pngSize, solidImage (56, 17, pressedColour)));
            ASSERT_TRUE (artwork.replace (digitStrip_png, digitStrip_pngSize, standInDigitStrip()));
            ASSERT_TRUE (artwork.replace (levelMeterImage_png, levelMeterImage_pngSize, standInBar (levelBarTag)));
            ASSERT_TRUE (artwork.replace (gainReductionMeterImage_png, gainReductionMeterImage_pngSize, standInBar (gainReductionBarTag)));

            // Every fixture test starts enabled with the four lit switches off, and so paints the
            // on background.
            setSwitches (true, false, false, false, false);
        }

        void setSwitches (bool enable, bool sideChain, bool ms, bool autoRelease, bool limit)
        {
            auto& e = *under.editor;
            // dontSendNotification changes only the drawn state and fires no button listeners.
            e.enableButton->setToggleState (enable, juce::dontSendNotification);
            e.sideChainButton->setToggleState (sideChain, juce::dontSendNotification);
            e.msButton->setToggleState (ms, juce::dontSendNotification);
            e.autoReleaseButton->setToggleState (autoRelease, juce::dontSendNotification);
            e.limitButton->setToggleState (limit, juce::dontSendNotification);
        }

        juce::Image paintEditor()
        {
            // Each call paints a fresh transparent image the size of the background, so leftovers
            // from a previous paint cannot show. Only paint itself runs, so child components do
            // not appear.
            juce::Image image (juce::Image::ARGB, 960, 512, true);
            juce::Graphics g (image);
            under.editor->paint (g);
            return image;
        }

        ScopedArtwork artwork;   // outlives the editor, which may hold images
        EditorUnderTest under;
    };

    //==============================================================================
    TEST_F (EditorPaintingTest, LitFacesAndPressedOverlaysShowOnlyForTheirStates)
    {
        // The four lit-face rectangles are listed in switch order (side chain, M/S, auto release,
        // limit), followed by the three hold-reset press areas.
        const juce::Rectangle<int> faces[] = { { 500, 304, 98, 39 }, { 500, 346, 98, 39 },
                                               { 500, 388, 98, 39 }, { 500, 431, 98, 39 } };
        const juce::Colour faceColours[] = { sideChainColour, msColour, autoReleaseColour, limitColour };
        const juce::Rectangle<int> overlays[] = { { 645, 306, 56, 17 }, { 744, 306, 56, 17 }, { 842, 306, 56, 17 } };
        juce::Button* const holdResets[] = { &under.editor->inputHoldResetButton, &under.editor->outputHoldResetButton,
                                             &under.editor->gainReductionHoldResetButton };

        // This covers all 4 x 3 = 12 pairings of one lit face with one pressed area, so a face or
        // overlay tied to the wrong button shows up.
        for (int lit = 0; lit < 4; ++lit)
        {
            setSwitches (true, lit == 0, lit == 1, lit == 2, lit == 3);

            for (int pressed = 0; pressed < 3; ++pressed)
            {
                SCOPED_TRACE ("lit face " + std::to_string (lit) + ", pressed area " + std::to_string (pressed));

                // setState sets the button's visual state directly, with no mouse events.
                for (int i = 0; i < 3; ++i)
                    holdResets[i]->setState (i == pressed ? juce::Button::buttonDown : juce::Button::buttonNormal);

                const auto image = paintEditor();

                for (int i = 0; i < 4; ++i)
                {
                    // The face must be wholly its lit colour exactly when its switch is on, and
                    // wholly background otherwise.
                    EXPECT_EQ (isFilledWith (image, faces[i], faceColours[i]), i == lit) << "face " << i;
                    EXPECT_EQ (isFilledWith (image, faces[i], backgroundOnColour), i != lit) << "face " << i;
                }

                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_EQ (isFilledWith (image, overlays[i], pressedColour), i == pressed) << "overlay " << i;
                    EXPECT_EQ (isFilledWith (image, overlays[i], backgroundOnColour), i != pressed) << "overlay " << i;
                }

                // Natural size: nothing spills out of the drawn rectangles.
                EXPECT_TRUE (isFilledWith (image, faces[lit].expanded (1).withHeight (1), backgroundOnColour));
                // expanded (1).withHeight (1) is the row just above the rectangle, one pixel wider
                // on each side. It must stay background, so the overlay is not drawn larger or
                // offset upwards.
                EXPECT_TRUE (isFilledWith (image, overlays[pressed].expanded (1).withHeight (1), backgroundOnColour));
                // This is the one-pixel column just right of the overlay.
                EXPECT_TRUE (isFilledWith (image, overlays[pressed].withX (overlays[pressed].getRight()).withWidth (1),
                                           backgroundOnColour));
            }
        }

        // Hovering is not pressing.
        holdResets[0]->setState (juce::Button::buttonOver);
        // buttonOver is the hover state, so its overlay area must still show the background.
        EXPECT_TRUE (isFilledWith (paintEditor(), overlays[0], backgroundOnColour));
    }

    TEST_F (EditorPaintingTest, GreyFillShowsWhereTheBackgroundIsTransparent)
    {
        // The left half is opaque and the right half stays transparent, so whatever the editor
        // draws beneath the background shows on the right.
        juce::Image halfBackground (juce::Image::ARGB, 960, 512, true);
        halfBackground.clear ({ 0, 0, 480, 512 }, backgroundOnColour);
        ASSERT_TRUE (artwork.replace (BinaryData::backgroundOnImage_png, BinaryData::backgroundOnImage_pngSize, halfBackground));

        const auto image = paintEditor();
        EXPECT_EQ (image.getPixelAt (10, 10), backgroundOnColour);
        EXPECT_EQ (image.getPixelAt (950, 500), juce::Colour (0xff555555));
    }

    //==============================================================================
    // Every readout of the window at once, each with its own value, so that a value,
    // place, format or sign column mixed up between rows shows.
    TEST_F (EditorPaintingTest, ReadoutsShowTheirValuesAtTheirPlaces)
    {
        const double values[] = { 1, 2, 3, 4, -5.5, 6.5, 7.5, 8.5, 9, -1.5, 2.5, 7, -3.5, -99.9, 4.5 };
        // displayValues is filled in slot order. The comment on each add below names the readout
        // that slot feeds, so every readout gets a different value.
        std::copy (std::begin (values), std::end (values), under.editor->displayValues);

        std::vector<Glyph> expected;
        // Accumulates the glyphs of each readout into one list, in any order, because the
        // comparison sorts them.
        const auto add = [&] (const std::string& characters, std::vector<int> xs, int y)
        {
            const auto glyphs = expectedGlyphs (characters, std::move (xs), y);
            expected.insert (expected.end(), glyphs.begin(), glyphs.end());
        };

        add ("1", { 99 }, 229);                              // HPF, integer, 5 cells
        add ("2", { 198 }, 229);                             // LPF
        add ("3", { 87 }, 405);                              // channel link, 3 cells
        add ("4", { 186 }, 405);                             // peak/RMS
        add ("-5.5", { 298, 320, 332, 338 }, 229);           // threshold, sign column
        add ("6.5", { 417, 429, 435 }, 229);                 // ratio
        add ("7.5", { 519, 531, 537 }, 229);                 // knee
        add ("8.5", { 314, 326, 332 }, 405);                 // attack, 5 cells
        add ("9", { 433 }, 405);                             // release, integer
        add ("-1.5", { 655, 677, 689, 695 }, 435);           // input gain
        add ("2.5", { 777, 789, 795 }, 435);                 // output gain: no minus, still shifted
        add ("7", { 886 }, 435);                             // dry/wet, integer with sign column
        // Slot 13 holds -99.9, which lies at the floor, so that readout draws nothing and adds no
        // glyphs.
        add ("-3.5", { 655, 677, 689, 695 }, 280);           // input peak hold
        // output peak hold at -99.9: blank
        add ("4.5", { 872, 884, 890 }, 280);                 // gain-reduction hold

        EXPECT_EQ (findGlyphs (paintEditor()), sortedByPosition (expected));
    }

    // The first six fields are the drawNumericReadout arguments. characters and xs are the
    // expected glyph row, with one x per character.
    struct ReadoutCase
    {
        const char* name;
        int x, y;
        bool asInteger;
        int cells;
        double value;
        bool withSign;
        std::string characters;
        std::vector<int> xs;
    };

    // Printing only the name keeps gtest's failure output readable for a parameter that holds
    // vectors.
    void PrintTo (const ReadoutCase& c, std::ostream* os)  { *os << c.name; }

    class NumericReadoutTest : public EditorPaintingTest,
                               public ::testing::WithParamInterface<ReadoutCase> {};

    // The Graphics lives in its own block so the context is released before findGlyphs reads the
    // pixels.
    std::vector<Glyph> drawReadout (const ReadoutCase& c)
    {
        juce::Image image (juce::Image::ARGB, 960, 512, true);

        {
            juce::Graphics g (image);
            // drawNumericReadout is called as a static, so no editor state is involved.
            TarnwickAudioProcessorEditor::drawNumericReadout (g, c.x, c.y, c.asInteger, c.cells, c.value, c.withSign);
        }

        return findGlyphs (image);
    }

    TEST_P (NumericReadoutTest, DrawsRightAlignedGlyphs)
    {
        const auto& c = GetParam();
        EXPECT_EQ (drawReadout (c), expectedGlyphs (c.characters, c.xs, c.y));
    }

    // The expected positions right-align each readout. Its right edge is x, plus 10 when there is
    // a sign column, plus 12 per cell, with the point taking 6 of a cell. For example, -50.0 at
    // 298 ends at 298 + 10 + 3 * 12 + 6 = 350, and 999 in five integer cells at 385 ends at 445.
    // Text longer than the cells keeps its leading characters.
    const ReadoutCase readoutCases[] =
    {
        ReadoutCase { "ThresholdMinus50",   298, 229, false, 4, -50.0,   true,  "-50.0", { 298, 308, 320, 332, 338 } },
        ReadoutCase { "ThresholdZero",      298, 229, false, 4, 0.0,     true,  "0.0",   { 320, 332, 338 } },
        ReadoutCase { "JustBelowZero",      298, 229, false, 4, -0.04,   true,  "-0.0",  { 298, 320, 332, 338 } },
        ReadoutCase { "Hpf20000",            51, 229, true,  5, 20000.0, false, "20000", { 51, 63, 75, 87, 99 } },
        ReadoutCase { "HpfZero",             51, 229, true,  5, 0.0,     false, "0",     { 99 } },
        ReadoutCase { "ReleaseTruncates",   385, 405, true,  5, 999.9,   false, "999",   { 409, 421, 433 } },
        ReadoutCase { "DryWet100",          852, 435, true,  3, 100.0,   true,  "100",   { 862, 874, 886 } },
        ReadoutCase { "RatioHalf",          405, 229, false, 4, 0.5,     false, "0.5",   { 417, 429, 435 } },
        ReadoutCase { "CutToFourCells",     507, 229, false, 4, 123.4,   false, "123.",  { 507, 519, 531, 543 } },
        ReadoutCase { "IntegerCutToCells",   63, 405, true,  3, 12345.0, false, "123",   { 63, 75, 87 } },
        ReadoutCase { "HugeValueCutToCells", 507, 229, false, 4, 1e300,  false, "1000",  { 507, 519, 531, 543 } },
        ReadoutCase { "JustAboveFloor",     655, 280, false, 4, -99.89,  true,  "-99.9", { 655, 665, 677, 689, 695 } },
        ReadoutCase { "FloorIsBlank",       655, 280, false, 4, -99.9,   true,  "",      {} },
        ReadoutCase { "BelowFloorIsBlank",  655, 280, false, 4, -250.0,  true,  "",      {} },
        ReadoutCase { "NotANumberIsBlank",  655, 280, true,  4, std::nan (""), true, "", {} },
    };

    // Each case's name becomes its test name, so names must stay unique and be valid identifiers.
    INSTANTIATE_TEST_SUITE_P (Readouts, NumericReadoutTest, ::testing::ValuesIn (readoutCases),
        [] (const ::testing::TestParamInfo<ReadoutCase>& caseInfo) { return std::string (caseInfo.param.name); });

    // The C locale of a host that takes it from the user's environment, with a decimal
    // comma; compiled from the system's locale sources into a temporary folder.
    class ScopedCommaLocale
    {
    public:
        // Builds a German locale with localedef and switches only LC_NUMERIC to it. If the build
        // or setlocale fails, active stays false and nothing else changes.
        ScopedCommaLocale()
        {
            const auto* numeric = std::setlocale (LC_NUMERIC, nullptr);
            // The name is copied because the string setlocale returns can be overwritten by later
            // setlocale calls. A null result falls back to "C".
            previousNumeric = numeric != nullptr ? numeric : "C";

            // createTempFile only picks an unused path, and this call makes it a directory for the
            // compiled locale.
            folder.createDirectory();
            juce::ChildProcess localedef;

            // localedef must finish within 60 seconds and exit with 0 before the locale is used.
            if (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8",
                                                     folder.getChildFile ("de_DE.UTF-8").getFullPathName() })
                && localedef.waitForProcessToFinish (60000) && localedef.getExitCode() == 0)
            {
                // LOCPATH is set only after the build succeeds, so glibc searches the temporary
                // folder for the locale when setlocale runs next.
                locPath.emplace ("LOCPATH", folder.getFullPathName().toRawUTF8());
                active = std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr;
            }
        }

        ~ScopedCommaLocale()
        {
            // LC_NUMERIC is restored before the folder is deleted. The LOCPATH variable is
            // restored afterwards, when the locPath member is destroyed.
            std::setlocale (LC_NUMERIC, previousNumeric.c_str());
            folder.deleteRecursively();
        }

        bool isActive() const  { return active; }

    private:
        std::string previousNumeric;
        std::optional<TestSupport::ScopedEnvironmentVariable> locPath;
        // Members initialise in declaration order, so the folder path exists before the
        // constructor body creates it.
        juce::File folder { juce::File::createTempFile ("locales") };
        bool active = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedCommaLocale)
    };

    TEST_F (EditorPaintingTest, ReadoutsShowTheSameGlyphsUnderADecimalCommaLocale)
    {
        ScopedCommaLocale commaLocale;

        // GTEST_SKIP returns from the test, so a host that cannot build the locale reports a skip
        // rather than a failure.
        if (! commaLocale.isActive())
            GTEST_SKIP() << "no locale with a decimal comma could be built here";

        char probe[8] = {};
        // This probe proves the C library now formats with a comma, so passing cases cannot be
        // explained by the locale never having taken effect.
        std::snprintf (probe, sizeof (probe), "%.1f", 3.5);
        ASSERT_STREQ (probe, "3,5");

        // Every readout case must draw the same glyphs as in the C locale, with the point glyph
        // still appearing where a comma is formatted.
        for (const auto& c : readoutCases)
            EXPECT_EQ (drawReadout (c), expectedGlyphs (c.characters, c.xs, c.y)) << c.name;
    }

    // Uses no fixture, so the real embedded strip is loaded. Its size is asserted to match the 12
    // x (12 * 22) layout that the decoding helpers assume.
    TEST (DigitGlyph, CopiesItsCellOfTheDigitStripUnscaled)
    {
        const auto strip = juce::ImageFileFormat::loadFrom (BinaryData::digitStrip_png, (size_t) BinaryData::digitStrip_pngSize);
        ASSERT_EQ (strip.getWidth(), 12);
        ASSERT_EQ (strip.getHeight(), 12 * glyphHeight);

        // sourceX and width give the column span within the 12-wide cell, and row gives the cell
        // index in the strip.
        struct Cell { char c; int sourceX, row, width; };
        const Cell cells[] = { { '0', 0, 0, 12 }, { '7', 0, 7, 12 }, { '9', 0, 9, 12 },
                               { '-', 2, 10, 10 }, { '.', 3, 11, 6 } };

        for (const auto& cell : cells)
        {
            SCOPED_TRACE (std::string (1, cell.c));
            // Each character is drawn at (5, 3) on a fresh transparent 40x40 image.
            juce::Image image (juce::Image::ARGB, 40, 40, true);

            {
                juce::Graphics g (image);
                TarnwickAudioProcessorEditor::drawDigitGlyph (g, 5, 3, cell.c);
            }

            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                {
                    const bool inside = x >= 5 && x < 5 + cell.width && y >= 3 && y < 3 + glyphHeight;
                    // Worked mapping: for the point, screen pixel (5, 3) must equal strip pixel
                    // (3, 11 * 22 = 242). Every pixel outside the glyph box must stay fully
                    // transparent.
                    const auto expected = inside ? strip.getPixelAt (cell.sourceX + x - 5, cell.row * glyphHeight + y - 3)
                                                 : juce::Colour();
                    // ASSERT ends the test at the first differing pixel and reports its position,
                    // rather than flooding the output with every mismatch.
                    ASSERT_EQ (image.getPixelAt (x, y).getARGB(), expected.getARGB()) << x << "," << y;
                }
        }

        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            // Characters with no strip cell, such as 'e' and a space, must draw nothing at all.
            TarnwickAudioProcessorEditor::drawDigitGlyph (g, 5, 3, 'e');
            TarnwickAudioProcessorEditor::drawDigitGlyph (g, 5, 3, ' ');
        }
        EXPECT_TRUE (isFilledWith (image, image.getBounds(), juce::Colour()));
    }

    //==============================================================================
    struct BarSetup
    {
        const char* name;
        // A pointer to the processor's atomic step member, so one table row can drive any of the
        // five bars.
        std::atomic<int> TarnwickAudioProcessor::* step;
        // heightIndex selects meterHeights and lastStepIndex selects meterLastSteps. The two
        // orders differ (input right is height 2 but step 1), and the table pins that mapping.
        int heightIndex, lastStepIndex, x;
        bool gainReduction;
    };

    // x is each bar's left screen column. paintSteps also uses x to tell bars apart.
    const BarSetup barSetups[] =
    {
        { "InputLeft",     &TarnwickAudioProcessor::inputLedStepL,        0, 0, 645, false },
        { "InputRight",    &TarnwickAudioProcessor::inputLedStepR,        2, 1, 701, false },
        { "OutputLeft",    &TarnwickAudioProcessor::outputLedStepL,       1, 2, 745, false },
        { "OutputRight",   &TarnwickAudioProcessor::outputLedStepR,       3, 3, 800, false },
        { "GainReduction", &TarnwickAudioProcessor::gainReductionLedStep, 4, 4, 871, true  },
    };

    void PrintTo (const BarSetup& b, std::ostream* os)  { *os << b.name; }

    class MeterBarTest : public EditorPaintingTest,
                         public ::testing::WithParamInterface<BarSetup>
    {
    protected:
        BarView view (const juce::Image& image, const BarSetup& bar) const
        {
            return viewBar (image, bar.x, bar.gainReduction ? gainReductionBarTag : levelBarTag,
                            bar.gainReduction ? gainReductionRowOffset : levelRowOffset);
        }

        // One paint per step; returns the height each paint drew, after checking
        // that what shows is that many whole rows of the image in the right place,
        // and that every other bar shows its own height.
        std::vector<int> paintSteps (const BarSetup& bar, std::initializer_list<int> steps)
        {
            std::vector<int> heights;

            for (int step : steps)
            {
                (under.processor.get()->*bar.step).store (step);
                const auto image = paintEditor();
                const int height = (int) under.editor->meterHeights[bar.heightIndex];
                const auto shown = view (image, bar);

                EXPECT_EQ (under.editor->meterLastSteps[bar.lastStepIndex], step);
                EXPECT_TRUE (shown.unscaled);
                // The drawn rows are capped at 178, the bar image's height, even when the stored
                // height is larger.
                EXPECT_EQ (shown.rows, std::min (height, 178));

                if (height > 0)
                {
                    // Level bars must end at y 268 and the gain-reduction bar must start at y 93.
                    // The check is skipped when nothing is drawn, because top and bottom are then
                    // -1.
                    EXPECT_EQ (bar.gainReduction ? shown.top : shown.bottom, bar.gainReduction ? 93 : 268);
                }

                for (const auto& other : barSetups)
                {
                    if (other.x != bar.x)
                    {
                        // Every other bar must show exactly its own stored height, which catches a
                        // bar painted from another bar's slot.
                        EXPECT_EQ (view (image, other).rows, (int) under.editor->meterHeights[other.heightIndex]) << other.name;
                    }
                }

                heights.push_back (height);
            }

            return heights;
        }
    };

    TEST_P (MeterBarTest, RisesToItsTargetFromItsOwnStepAndElements)
    {
        const auto& bar = GetParam();

        // Twelve paints at step 11 record the height after each one.
        const auto heights = paintSteps (bar, { 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11 });

        if (bar.gainReduction)
        {
            // Starting from zero, the first paint reaches 166, then the height climbs by one per
            // paint until it holds at 176. The level bars behave the same way from 160 up to 169.
            EXPECT_EQ (heights, (std::vector<int> { 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 176 }));
        }
        else
        {
            EXPECT_EQ (heights, (std::vector<int> { 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 169, 169 }));
        }

        for (int i = 0; i < TarnwickAudioProcessorEditor::numMeters; ++i)
        {
            // Only this bar's slots may become nonzero, so a step feeding the wrong height or
            // last-step slot fails here.
            EXPECT_EQ (under.editor->meterHeights[i] != 0.0, i == bar.heightIndex) << "meterHeights " << i;
            EXPECT_EQ (under.editor->meterLastSteps[i] != 0, i == bar.lastStepIndex) << "meterLastSteps " << i;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Bars, MeterBarTest, ::testing::ValuesIn (barSetups),
                              [] (const ::testing::TestParamInfo<BarSetup>& barInfo) { return std::string (barInfo.param.name); });

    TEST_F (MeterBarTest, LevelBarFallsATenthOfTheGapPerPaint)
    {
        // The fall starts from the level bar's settled top at step 11: height 169 with a last step
        // of 11.
        const auto& bar = barSetups[0];
        under.editor->meterHeights[bar.heightIndex] = 169.0;
        under.editor->meterLastSteps[bar.lastStepIndex] = 11;

        std::vector<int> heights;

        // Each call does a single paint at step 0, and front() takes that paint's height.
        for (int paint = 0; paint < 34; ++paint)
            heights.push_back (paintSteps (bar, { 0 }).front());

        // The first paint drops 169 to 152, and each later drop shrinks with the remaining height.
        // The bar reaches 5 on the 33rd paint and stays there.
        EXPECT_EQ (std::vector<int> (heights.begin(), heights.begin() + 10),
                   (std::vector<int> { 152, 137, 123, 111, 100, 90, 81, 73, 66, 59 }));
        EXPECT_EQ (heights[31], 6);
        EXPECT_EQ (heights[32], 5);   // the 33rd paint
        EXPECT_EQ (heights[33], 5);
    }

    TEST_F (MeterBarTest, GainReductionRiseWeightsTheTargetAndShowsAtMostTheWholeImage)
    {
        const auto& bar = barSetups[4];
        // The gain-reduction bar starts at its 176-pixel top with step 11, so the next steps probe
        // the rise from a full bar.
        under.editor->meterHeights[bar.heightIndex] = 176.0;
        under.editor->meterLastSteps[bar.lastStepIndex] = 11;

        // 183 rows wanted, 178 shown from y 93 to 270, unstretched (checked inside).
        EXPECT_EQ (paintSteps (bar, { 11, 10, 11 }), (std::vector<int> { 176, 173, 183 }));
    }

    TEST_F (MeterBarTest, IdleBarsOnSilence)
    {
        // A fresh editor: the level bars stay empty until their step first rises.
        for (const auto& bar : barSetups)
        {
            SCOPED_TRACE (bar.name);
            // At step 0 on a fresh editor every bar, including the gain-reduction bar, stays at
            // zero height for three paints.
            EXPECT_EQ (paintSteps (bar, { 0, 0, 0 }), (std::vector<int> { 0, 0, 0 }));
        }

        // After a rise and a fall an idle level bar settles at 5 pixels, the
        // gain-reduction bar at none.
        const auto settle = [this] (const BarSetup& bar)
        {
            paintSteps (bar, { 3 });
            std::vector<int> heights;

            for (int paint = 0; paint < 40; ++paint)
                heights = paintSteps (bar, { 0 });

            return heights.front();
        };

        EXPECT_EQ (settle (barSetups[1]), 5);
        under.processor->inputLedStepR.store (0);
        EXPECT_EQ (settle (barSetups[4]), 0);
    }

    //==============================================================================
    TEST (EditorPaintingEnableOff, ShowsOnlyTheOffBackgroundAndFreezesTheMeters)
    {
        // Uses no fixture, so the real artwork is drawn. The result can be compared with the real
        // off background.
        EditorUnderTest under;
        auto& e = *under.editor;

        // Everything that draws while enabled is turned on here: all switches, all press areas,
        // every readout and every meter. The off image must hide all of it.
        for (auto* toggle : { e.enableButton, e.sideChainButton, e.msButton, e.autoReleaseButton, e.limitButton })
            toggle->setToggleState (true, juce::dontSendNotification);

        for (auto* area : { &e.inputHoldResetButton, &e.outputHoldResetButton, &e.gainReductionHoldResetButton })
            area->setState (juce::Button::buttonDown);

        for (auto& value : e.displayValues)
            value = -12.3;

        for (auto* step : { &under.processor->inputLedStepL, &under.processor->inputLedStepR,
                            &under.processor->outputLedStepL, &under.processor->outputLedStepR,
                            &under.processor->gainReductionLedStep })
            step->store (11);

        const auto paint = [&e]
        {
            juce::Image image (juce::Image::ARGB, 960, 512, true);
            juce::Graphics g (image);
            e.paint (g);
            return image;
        };

        // One enabled paint moves the meters off zero, so the later checks can show that disabling
        // freezes them rather than resets them.
        paint();
        ASSERT_EQ (e.meterHeights[0], 160.0);

        e.enableButton->setToggleState (false, juce::dontSendNotification);
        const auto image = paint();
        // A second paint while off shows that repeated off paints do not advance the meters
        // either.
        paint();

        const auto background = juce::ImageFileFormat::loadFrom (BinaryData::backgroundOffImage_png,
                                                                  (size_t) BinaryData::backgroundOffImage_pngSize);
        ASSERT_EQ (background.getBounds(), image.getBounds());

        int differing = 0;

        // Each pixel is compared as a whole ARGB value, so the disabled paint must match the off
        // background exactly.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 960; ++x)
                differing += image.getPixelAt (x, y).getARGB() != background.getPixelAt (x, y).getARGB() ? 1 : 0;

        EXPECT_EQ (differing, 0);

        // The heights stay where the first enabled paint left them: 160 for the level bar and 166
        // for gain reduction, with the last step still 11.
        EXPECT_EQ (e.meterHeights[0], 160.0);
        EXPECT_EQ (e.meterHeights[4], 166.0);
        EXPECT_EQ (e.meterLastSteps[0], 11);

        // Back on: the bars continue from where they froze.
        e.enableButton->setToggleState (true, juce::dontSendNotification);
        paint();
        // The next enabled paint continues the rise from the frozen values, one pixel up, just as
        // in the rise test.
        EXPECT_EQ (e.meterHeights[0], 161.0);
        EXPECT_EQ (e.meterHeights[4], 167.0);
    }
}
