/*
 * Checks the PNG images embedded in the plugin binary, each fetched through JUCE's image cache. A
 * parameterised suite runs three checks per row of the embeddedImages table: the decoded size and
 * alpha, the raw PNG header fields, and cache reuse. Plain tests then check pixel content: meter
 * bar colours, the digit strip's glyph cells, the knob pointer and frames, the on and off
 * backgrounds, the lit faces, and where the gain reduction scale marks lie against the editor's
 * meter height per step. Some of these tests pick rows of embeddedImages by index, so the table's
 * order is part of what they check.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "editor/TarnwickAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// One row of expectations for an embedded PNG. Its fields are compared both with the image JUCE
// decodes and with the bytes of the file's header.
struct EmbeddedImage
{
    // Also becomes the test-name suffix through the generator passed to INSTANTIATE_TEST_SUITE_P,
    // so each name must be unique and a valid identifier.
    const char* name;
    const char* data;
    // Byte count of data; the header test reads up to byte 28 and asserts more than 33 bytes
    // first.
    int size;
    int width;
    int height;
    // Compared with header byte 24, the IHDR bit depth.
    int bitDepth;
    int colourType;     // PNG colour type: 2 RGB, 3 palette, 6 RGBA
    bool hasAlpha;      // what the decoded image must offer when drawn over the background
};

// Names for the colour type values, so the table rows read like the comment on colourType.
constexpr int rgb = 2, palette = 3, rgba = 6;

// The order is relied on: later tests take rows 0 and 1 as the two backgrounds and rows 11 and 12
// as the two pointers. Reordering the rows changes which images those tests check.
const EmbeddedImage embeddedImages[] = {
    { "backgroundOnImage",       BinaryData::backgroundOnImage_png,       BinaryData::backgroundOnImage_pngSize,       960, 512, 8, rgb,     false },
    { "backgroundOffImage",      BinaryData::backgroundOffImage_png,      BinaryData::backgroundOffImage_pngSize,      960, 512, 8, rgb,     false },
    { "sideChainLitImage",       BinaryData::sideChainLitImage_png,       BinaryData::sideChainLitImage_pngSize,       98,  39,  8, rgba,    true },
    { "msLitImage",              BinaryData::msLitImage_png,              BinaryData::msLitImage_pngSize,              98,  39,  8, rgba,    true },
    { "autoReleaseLitImage",     BinaryData::autoReleaseLitImage_png,     BinaryData::autoReleaseLitImage_pngSize,     98,  39,  8, rgba,    true },
    { "limitLitImage",           BinaryData::limitLitImage_png,           BinaryData::limitLitImage_pngSize,           98,  39,  8, rgba,    true },
    { "holdResetPressedImage",   BinaryData::holdResetPressedImage_png,   BinaryData::holdResetPressedImage_pngSize,   56,  17,  8, rgba,    true },
    { "digitStrip",              BinaryData::digitStrip_png,              BinaryData::digitStrip_pngSize,              12,  264, 8, rgba,    true },
    { "levelMeterImage",         BinaryData::levelMeterImage_png,         BinaryData::levelMeterImage_pngSize,         18,  178, 4, palette, false },
    { "gainReductionMeterImage", BinaryData::gainReductionMeterImage_png, BinaryData::gainReductionMeterImage_pngSize, 18,  178, 4, palette, false },
    { "knobFrameStrip",          BinaryData::knobFrameStrip_png,          BinaryData::knobFrameStrip_pngSize,          62,  186, 8, rgba,    true },
    { "pointerOnImage",          BinaryData::pointerOnImage_png,          BinaryData::pointerOnImage_pngSize,          66,  66,  8, rgba,    true },
    { "pointerOffImage",         BinaryData::pointerOffImage_png,         BinaryData::pointerOffImage_pngSize,         66,  66,  8, rgba,    true },
    { "logoImage",               BinaryData::logoImage_png,               BinaryData::logoImage_pngSize,               308, 42,  8, rgba,    true },
};

// keeps test names and failure messages readable
void PrintTo (const EmbeddedImage& e, std::ostream* os)
{
    *os << e.name;
}

// Going through ImageCache means a second fetch of the same data gets the cached image instead of
// a new decode; RepeatedFetchReturnsTheCachedImage depends on that. Undecodable data gives an
// invalid image, which callers catch with isValid.
juce::Image fetch (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// PNG stores its integers most significant byte first; for example, bytes 00 00 03 C0 give 960.
uint32_t readBigEndian32 (const unsigned char* p)
{
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}

// Thresholds are on 0 to 255 channels. Red and yellow differ only in green: below 110 is red,
// above 160 is yellow. isOrange accepts green from 101 to 209, so it overlaps isYellow for greens
// of 161 to 209.
bool isRed (juce::Colour c)    { return c.getRed() > 200 && c.getGreen() < 110 && c.getBlue() < 110; }
bool isYellow (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 160 && c.getBlue() < 110; }
// Unlike the others, green is judged by its own channel and a cap on red, with no lower bound on
// red.
bool isGreen (juce::Colour c)  { return c.getGreen() > 160 && c.getRed() < 130 && c.getBlue() < 160; }
bool isOrange (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 210 && c.getBlue() < 110; }

// Stateless fixture; each TEST_P below runs once per embeddedImages row.
class ImageFormat : public ::testing::TestWithParam<EmbeddedImage> {};

TEST_P (ImageFormat, DecodesFromMemoryAtItsSize)
{
    const auto& e = GetParam();
    const auto image = fetch (e.data, e.size);

    // ASSERT rather than EXPECT, because an invalid image has zero size and would only add
    // misleading size failures.
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), e.width);
    EXPECT_EQ (image.getHeight(), e.height);
    // Rows of colour type 2 or 3 expect the decoded image to have no alpha channel; rows of type 6
    // expect one.
    EXPECT_EQ (image.hasAlphaChannel(), e.hasAlpha);
}

TEST_P (ImageFormat, HeaderDeclaresItsPixelFormat)
{
    const auto& e = GetParam();
    // The header checks read through byte 28. More than 33 bytes covers the 8-byte signature plus
    // the length, type, 13 data bytes and CRC of the IHDR chunk.
    ASSERT_GT (e.size, 33);

    const auto* bytes = reinterpret_cast<const unsigned char*> (e.data);
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // A file without the 8-byte PNG signature fails here, but the later offsets are still read, so
    // their failures follow from this one.
    EXPECT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);

    // IHDR is always the first chunk: length 13, type, width, height, depth, colour type
    EXPECT_EQ (readBigEndian32 (bytes + 8), 13u);
    // Offsets after the signature: length at 8, type at 12, width at 16, height at 20, bit depth
    // at 24, colour type at 25, and the interlace method at 28.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 12), 4), "IHDR");
    EXPECT_EQ (readBigEndian32 (bytes + 16), uint32_t (e.width));
    EXPECT_EQ (readBigEndian32 (bytes + 20), uint32_t (e.height));
    EXPECT_EQ (bytes[24], e.bitDepth);
    EXPECT_EQ (bytes[25], e.colourType);
    // An interlace method of 0 means the image is not interlaced.
    EXPECT_EQ (bytes[28], 0) << "interlaced";
}

TEST_P (ImageFormat, RepeatedFetchReturnsTheCachedImage)
{
    const auto& e = GetParam();
    const auto first = fetch (e.data, e.size);
    const auto second = fetch (e.data, e.size);

    ASSERT_TRUE (first.isValid());
    // Both checks pass only if the cache returned the same underlying image both times, not two
    // equal decodes.
    EXPECT_TRUE (first == second);
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
}

// The generator names each case after its row, e.g.
// Embedded/ImageFormat.DecodesFromMemoryAtItsSize/logoImage.
INSTANTIATE_TEST_SUITE_P (Embedded, ImageFormat, ::testing::ValuesIn (embeddedImages),
                          [] (const ::testing::TestParamInfo<EmbeddedImage>& param) { return std::string (param.param.name); });

// Each row must be one colour across its width. By row, 0 to 23 must be red, 24 to 56 yellow, and
// 57 to 177 green.
TEST (ImageMeters, LevelBarRowsAreSolidRedYellowGreenBands)
{
    const auto bar = fetch (BinaryData::levelMeterImage_png, BinaryData::levelMeterImage_pngSize);
    ASSERT_EQ (bar.getHeight(), 178);

    for (int y = 0; y < bar.getHeight(); ++y)
    {
        SCOPED_TRACE ("row " + std::to_string (y));
        const auto c = bar.getPixelAt (0, y);

        // ASSERT stops at the first non-uniform row; the trace above names that row.
        for (int x = 1; x < bar.getWidth(); ++x)
            ASSERT_EQ (bar.getPixelAt (x, y), c);

        if (y < 24)
            EXPECT_TRUE (isRed (c)) << c.toDisplayString (false);
        else if (y < 57)
            EXPECT_TRUE (isYellow (c)) << c.toDisplayString (false);
        else
            EXPECT_TRUE (isGreen (c)) << c.toDisplayString (false);
    }
}

// The whole bar must equal its top-left pixel, and that pixel must pass isYellow.
TEST (ImageMeters, GainReductionBarIsOneSolidYellow)
{
    const auto bar = fetch (BinaryData::gainReductionMeterImage_png, BinaryData::gainReductionMeterImage_pngSize);
    ASSERT_TRUE (bar.isValid());
    const auto c = bar.getPixelAt (0, 0);
    EXPECT_TRUE (isYellow (c)) << c.toDisplayString (false);

    for (int y = 0; y < bar.getHeight(); ++y)
        for (int x = 0; x < bar.getWidth(); ++x)
            ASSERT_EQ (bar.getPixelAt (x, y), c) << x << ", " << y;
}

// Columns of a glyph row that hold any ink.
juce::Range<int> inkColumns (const juce::Image& strip, int row)
{
    // The strip stacks 12 glyph cells vertically, so each cell is a twelfth of the height; for
    // example, 264 / 12 gives 22.
    const int glyphHeight = strip.getHeight() / 12;
    // first starts past the last column and last at -1, so a row with no opaque pixel leaves last
    // negative.
    int first = strip.getWidth(), last = -1;

    for (int y = row * glyphHeight; y < (row + 1) * glyphHeight; ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            if (strip.getPixelAt (x, y).getAlpha() != 0)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }

    // Half-open range of inked columns, or an empty range when the row has no ink.
    return last < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// Rows 10 and 11 are the minus and point glyphs. Minus ink must stay within columns 2 to 11, and
// point ink within columns 3 to 8.
TEST (ImageDigits, MinusAndPointInkStaysInsideTheColumnsThatAreCut)
{
    const auto strip = fetch (BinaryData::digitStrip_png, BinaryData::digitStrip_pngSize);
    // Fixes the cell height at 22, so the row indices used here address the intended glyphs.
    ASSERT_EQ (strip.getHeight() / 12, 22);

    const auto minus = inkColumns (strip, 10);
    ASSERT_FALSE (minus.isEmpty());
    EXPECT_GE (minus.getStart(), 2);
    EXPECT_LE (minus.getEnd(), 12);

    const auto point = inkColumns (strip, 11);
    ASSERT_FALSE (point.isEmpty());
    EXPECT_GE (point.getStart(), 3);
    EXPECT_LE (point.getEnd(), 9);
}

TEST (ImageDigits, GlyphsAreDarkOnTransparentAndAllDiffer)
{
    const auto strip = fetch (BinaryData::digitStrip_png, BinaryData::digitStrip_pngSize);
    const int w = strip.getWidth(), h = strip.getHeight() / 12;
    ASSERT_EQ (w, 12);

    for (int row = 0; row < 12; ++row)
    {
        SCOPED_TRACE ("glyph row " + std::to_string (row));
        // Every one of the 12 cells must have some ink.
        EXPECT_FALSE (inkColumns (strip, row).isEmpty());

        // the glyph rows must not bleed into each other: the rows between glyphs are clear
        for (int x = 0; x < w; ++x)
        {
            // The top and bottom pixel rows of every cell must be fully transparent.
            EXPECT_EQ (strip.getPixelAt (x, row * h).getAlpha(), 0);
            EXPECT_EQ (strip.getPixelAt (x, row * h + h - 1).getAlpha(), 0);
        }

        for (int y = row * h; y < row * h + h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const auto c = strip.getPixelAt (x, y);

                // Only pixels more than half opaque are judged, so faint anti-aliased edges do not
                // fail the darkness check.
                if (c.getAlpha() > 128)
                {
                    EXPECT_LT (c.getPerceivedBrightness(), 0.3f) << x << ", " << y;
                }
            }
        }
    }

    // Only rows 0 to 9 are compared with each other (45 pairs); the minus and point rows are left
    // out.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b)
        {
            bool same = true;

            // Both loops stop at the first differing pixel, so same stays true only when every
            // pixel matches.
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x)
                    same = strip.getPixelAt (x, a * h + y) == strip.getPixelAt (x, b * h + y);

            EXPECT_FALSE (same) << "digits " << a << " and " << b;
        }
}

TEST (ImageKnob, PointerMarksStraightUpFromTheCentreOnClearGround)
{
    // Rows 11 and 12 of the table are pointerOnImage and pointerOffImage.
    for (const auto& e : { embeddedImages[11], embeddedImages[12] })
    {
        SCOPED_TRACE (e.name);
        const auto pointer = fetch (e.data, e.size);
        ASSERT_EQ (pointer.getWidth(), 66);

        float above = 0, elsewhere = 0;

        for (int y = 0; y < 66; ++y)
            for (int x = 0; x < 66; ++x)
            {
                // Alpha counts as "above" when it lies above row 33 and within 4 columns of the
                // centre (x 29 to 37). Everything else counts as "elsewhere".
                const float a = pointer.getPixelAt (x, y).getFloatAlpha();
                (y < 33 && std::abs (x - 33) <= 4 ? above : elsewhere) += a;
            }

        EXPECT_GT (above, 10.0f);
        // Ink outside that upward band must total under 5% of the ink inside it.
        EXPECT_LT (elsewhere, above * 0.05f);
        // A corner and a point well below the centre must be fully transparent.
        EXPECT_EQ (pointer.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (pointer.getPixelAt (33, 60).getAlpha(), 0);
    }

    const auto lit = fetch (BinaryData::pointerOnImage_png, BinaryData::pointerOnImage_pngSize);
    const auto dim = fetch (BinaryData::pointerOffImage_png, BinaryData::pointerOffImage_pngSize);
    // At (33, 18), inside the upward mark, the on pointer must be brighter than the off pointer.
    EXPECT_GT (lit.getPixelAt (33, 18).getPerceivedBrightness(), dim.getPixelAt (33, 18).getPerceivedBrightness());
}

TEST (ImageKnob, ThreeFramesAreRoundBodiesThatDifferOnlySlightly)
{
    const auto strip = fetch (BinaryData::knobFrameStrip_png, BinaryData::knobFrameStrip_pngSize);
    // Three square frames are stacked vertically; for example, 186 / 3 gives 62, which must equal
    // the width.
    const int size = strip.getHeight() / 3;
    ASSERT_EQ (size, strip.getWidth());

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE ("frame " + std::to_string (k));
        // Transparent at two opposite corners and opaque at the centre: the pattern of a round
        // body in a square cell.
        EXPECT_EQ (strip.getPixelAt (0, k * size).getAlpha(), 0);
        EXPECT_EQ (strip.getPixelAt (size - 1, k * size + size - 1).getAlpha(), 0);
        EXPECT_EQ (strip.getPixelAt (size / 2, k * size + size / 2).getAlpha(), 255);
    }

    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
        {
            int differing = 0;

            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    differing += strip.getPixelAt (x, a * size + y) != strip.getPixelAt (x, b * size + y) ? 1 : 0;

            EXPECT_GT (differing, 0) << "frames " << a << " and " << b;
            // Each pair of frames must differ in at least one pixel but in fewer than half of
            // them; at 62 that is below 1922.
            EXPECT_LT (differing, size * size / 2) << "frames " << a << " and " << b;
        }
}

// A digit readout on the background: its top-left corner, its number of 12-pixel digit cells, and
// whether a 10-pixel sign column is added.
struct Readout { int x, y, cells; bool sign; };

const Readout readouts[] = {
    { 51, 229, 5, false }, { 150, 229, 5, false }, { 63, 405, 3, false }, { 162, 405, 3, false },
    { 298, 229, 4, true }, { 405, 229, 4, false }, { 507, 229, 4, false }, { 290, 405, 5, false },
    { 385, 405, 5, false }, { 655, 280, 4, true }, { 755, 280, 4, true }, { 860, 280, 4, false },
    { 655, 435, 4, true }, { 755, 435, 4, true }, { 852, 435, 3, true },
};

juce::Rectangle<int> readoutArea (const Readout& r)
{
    // For example, { 298, 229, 4, true } gives x 298, y 229, width 58, height 22.
    return { r.x, r.y, r.cells * 12 + (r.sign ? 10 : 0), 22 };
}

const juce::Rectangle<int> enableSwitch { 43, 16, 40, 40 };

// Every pixel under every readout must be orange in the on background and below half that
// brightness in the off background.
TEST (ImageBackground, ReadoutWindowsAreOrangeUnderEveryCellAndDimmedWhenOff)
{
    const auto on = fetch (BinaryData::backgroundOnImage_png, BinaryData::backgroundOnImage_pngSize);
    const auto off = fetch (BinaryData::backgroundOffImage_png, BinaryData::backgroundOffImage_pngSize);

    for (const auto& r : readouts)
    {
        const auto area = readoutArea (r);
        SCOPED_TRACE (area.toString().toStdString());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                // ASSERT ends the test at the first failing pixel instead of reporting thousands
                // of them.
                ASSERT_TRUE (isOrange (on.getPixelAt (x, y))) << x << ", " << y << " " << on.getPixelAt (x, y).toDisplayString (false);
                ASSERT_LT (off.getPixelAt (x, y).getPerceivedBrightness(), on.getPixelAt (x, y).getPerceivedBrightness() * 0.5f)
                    << x << ", " << y;
            }
    }
}

TEST (ImageBackground, OffDiffersFromOnOnlyAtTheEnableSwitchAndTheReadouts)
{
    const auto on = fetch (BinaryData::backgroundOnImage_png, BinaryData::backgroundOnImage_pngSize);
    const auto off = fetch (BinaryData::backgroundOffImage_png, BinaryData::backgroundOffImage_pngSize);

    // A 6-pixel margin around the switch and each readout may also differ.
    juce::RectangleList<int> allowed (enableSwitch.expanded (6));

    for (const auto& r : readouts)
        allowed.add (readoutArea (r).expanded (6));

    int changedInside = 0;

    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 960; ++x)
        {
            const bool same = on.getPixelAt (x, y) == off.getPixelAt (x, y);

            // Outside the allowed areas, every pixel of the 960 by 512 images must be identical.
            if (! allowed.containsPoint ({ x, y }))
                ASSERT_TRUE (same) << x << ", " << y;
            else if (! same)
                ++changedInside;
        }

    // Something inside the allowed areas must actually differ, so two identical images fail.
    EXPECT_GT (changedInside, 0);

    // the enable switch itself is lit only in the enabled background
    float litOn = 0, litOff = 0;

    for (int y = enableSwitch.getY(); y < enableSwitch.getBottom(); ++y)
        for (int x = enableSwitch.getX(); x < enableSwitch.getRight(); ++x)
        {
            litOn += on.getPixelAt (x, y).getPerceivedBrightness();
            litOff += off.getPixelAt (x, y).getPerceivedBrightness();
        }

    // Summed brightness over the switch must be at least 10% higher in the on background.
    EXPECT_GT (litOn, litOff * 1.1f);
}

TEST (ImageBackground, LitFacesAndPressedLabelKeepTheUnlitShapeAndLookBrighter)
{
    // A lit or pressed image and its top-left position on the background.
    struct Face { const char* data; int size; juce::Point<int> at; };
    // The hold reset pressed image is checked at three positions.
    const Face faces[] = {
        { BinaryData::sideChainLitImage_png,     BinaryData::sideChainLitImage_pngSize,     { 500, 304 } },
        { BinaryData::msLitImage_png,            BinaryData::msLitImage_pngSize,            { 500, 346 } },
        { BinaryData::autoReleaseLitImage_png,   BinaryData::autoReleaseLitImage_pngSize,   { 500, 388 } },
        { BinaryData::limitLitImage_png,         BinaryData::limitLitImage_pngSize,         { 500, 431 } },
        { BinaryData::holdResetPressedImage_png, BinaryData::holdResetPressedImage_pngSize, { 645, 306 } },
        { BinaryData::holdResetPressedImage_png, BinaryData::holdResetPressedImage_pngSize, { 744, 306 } },
        { BinaryData::holdResetPressedImage_png, BinaryData::holdResetPressedImage_pngSize, { 842, 306 } },
    };

    const auto background = fetch (BinaryData::backgroundOnImage_png, BinaryData::backgroundOnImage_pngSize);

    for (const auto& f : faces)
    {
        SCOPED_TRACE (f.at.toString().toStdString());
        const auto lit = fetch (f.data, f.size);

        // Draw the lit image where the editor draws it and compare with the unlit face.
        juce::Image composed (juce::Image::RGB, lit.getWidth(), lit.getHeight(), false);
        {
            juce::Graphics g (composed);
            // Copies the background area at f.at, of the lit image's size, to the origin, then
            // draws the lit image over it.
            g.drawImage (background, 0, 0, lit.getWidth(), lit.getHeight(), f.at.x, f.at.y, lit.getWidth(), lit.getHeight());
            g.drawImageAt (lit, 0, 0);
        }

        float litLight = 0, unlitLight = 0;
        int opaque = 0;

        for (int y = 0; y < lit.getHeight(); ++y)
            for (int x = 0; x < lit.getWidth(); ++x)
            {
                litLight += composed.getPixelAt (x, y).getPerceivedBrightness();
                unlitLight += background.getPixelAt (f.at.x + x, f.at.y + y).getPerceivedBrightness();
                opaque += lit.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
            }

        // The composite must be brighter overall than the bare background area.
        EXPECT_GT (litLight, unlitLight);
        // More than three quarters of the lit pixels must be fully opaque; for 98 by 39 that means
        // more than 2866 of 3822.
        EXPECT_GT (opaque, lit.getWidth() * lit.getHeight() * 3 / 4) << "the lit face must cover the unlit one";
        // The top-left pixel must not be fully opaque.
        EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha() < 255, true) << "rounded corners show the panel";
    }
}

// How much a row of a band of columns is brighter than its darkest pixel. The meter
// window's ground is even along a row, so the darkest pixel is ground.
float rowInk (const juce::Image& image, juce::Range<int> columns, int y)
{
    // ground starts at 1.0, the highest perceived brightness, so any pixel lowers it.
    float ground = 1.0f, total = 0.0f;

    for (int x = columns.getStart(); x < columns.getEnd(); ++x)
    {
        const float b = image.getPixelAt (x, y).getPerceivedBrightness();
        ground = std::min (ground, b);
        total += b;
    }

    // Example: brightnesses 0.2, 0.2 and 0.8 give 1.2 - 0.2 * 3 = 0.6.
    return total - ground * (float) columns.getLength();
}

// Vertical centres of the marks in a band of columns, top to bottom: each run of
// inked rows is one mark, centred on its ink. Row y spans y to y + 1.
std::vector<float> markCentres (const juce::Image& image, juce::Range<int> columns, juce::Range<int> rows)
{
    std::vector<float> centres;
    // Ink and ink-weighted row centres, summed over the current run of inked rows.
    float weight = 0.0f, moment = 0.0f;

    // Runs one row past the range with zero ink, so a run reaching the last row is still closed
    // and recorded.
    for (int y = rows.getStart(); y <= rows.getEnd(); ++y)
    {
        const float ink = y < rows.getEnd() ? rowInk (image, columns, y) : 0.0f;

        // a tenth of one white pixel: far below the faint edge row of an anti-aliased tick
        if (ink > 0.1f)
        {
            weight += ink;
            // Row y is weighted at its centre y + 0.5; a run of only row 100 gives 100.5.
            moment += ink * ((float) y + 0.5f);
        }
        else if (weight > 0.0f)
        {
            // The first row at or below the threshold ends the run and records its weighted mean.
            centres.push_back (moment / weight);
            weight = moment = 0.0f;
        }
    }

    return centres;
}

// Mark k of the scale (the text "3k") belongs to meter step k. The bar shows its
// image's top rows from y 93, so at a step it ends at the edge 93 + rows shown;
// the top step asks for more rows than the image has and shows the whole image.
TEST (ImageBackground, GainReductionScaleMarksLieWhereTheBarEndsAtTheirStep)
{
    // The bar's left column and top row on the backgrounds, and the number of scale marks.
    constexpr int barX = 871, barTop = 93, steps = 11;
    const auto bar = fetch (BinaryData::gainReductionMeterImage_png, BinaryData::gainReductionMeterImage_pngSize);
    ASSERT_TRUE (bar.isValid());

    std::vector<float> barEnds;

    // For steps 1 to 11, the bar ends at barTop plus the editor's height for that step, capped at
    // the image height of 178.
    for (int step = 1; step <= steps; ++step)
        barEnds.push_back ((float) (barTop + std::min (TarnwickAudioProcessorEditor::gainReductionMeterHeight (step),
                                                       bar.getHeight())));

    // Bands clear of the slot's black frame: the ticks right of the slot alone, and
    // left of it the labels with their ticks. Rows from above the bar to the window's
    // bottom edge, so a stray or missing mark changes the count.
    const juce::Range<int> rows (barTop - 8, barTop + bar.getHeight() + 5);
    // With barX 871 and a width of 18, this gives columns 890 to 899.
    const juce::Range<int> rightTicks (barX + bar.getWidth() + 1, barX + bar.getWidth() + 11);
    // Columns 841 to 869.
    const juce::Range<int> labelsAndLeftTicks (barX - 30, barX - 1);

    // Rows 0 and 1 of the table are the two backgrounds; both must carry the same scale.
    for (const auto& e : { embeddedImages[0], embeddedImages[1] })
    {
        SCOPED_TRACE (e.name);
        const auto background = fetch (e.data, e.size);
        const auto ticks = markCentres (background, rightTicks, rows);
        const auto labels = markCentres (background, labelsAndLeftTicks, rows);
        // A missing, extra or merged mark changes the count, and the ASSERT stops before the
        // index-by-index comparison.
        ASSERT_EQ (ticks.size(), (size_t) steps);
        ASSERT_EQ (labels.size(), (size_t) steps);

        for (size_t k = 0; k < ticks.size(); ++k)
        {
            SCOPED_TRACE ("mark " + std::to_string (3 * (k + 1)));
            // A one-pixel tick centred on the bar's end edge.
            EXPECT_NEAR (ticks[k], barEnds[k], 0.5f);
            // The label-side mark may stray at most one pixel from the right-hand tick.
            EXPECT_NEAR (labels[k], ticks[k], 1.0f) << "the label and left tick stray from the right tick";
        }
    }
}
} // namespace
