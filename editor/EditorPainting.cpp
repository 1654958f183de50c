/*
 * Paints the whole editor from embedded images at 1:1 scale. When bypassed, only the dimmed
 * background is drawn. Otherwise it draws the lit background, the lit mode images, the pressed
 * hold-reset images and fifteen numeric readouts built glyph by glyph from a digit strip. Five
 * meter bars follow, read from the processor's atomic LED steps. Each bar is eased between paints
 * using meterHeights and meterLastSteps, which persist in the editor. The early return when
 * bypassed leaves that smoothing state untouched.
 */
#include "editor/TarnwickAudioProcessorEditor.h"

#include "BinaryData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
    juce::Image fetchImage (const char* data, int size)
    {
        // ImageCache keeps the decoded image, so fetching it on every paint does not decode it
        // again.
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Images are only ever drawn 1:1: destination and source have the same size.
    void drawUnscaled (juce::Graphics& g, const juce::Image& image,
                       int x, int y, int sourceX, int sourceY, int width, int height)
    {
        // A bar of height 0 skips the draw call entirely.
        if (width > 0 && height > 0)
            g.drawImage (image, x, y, width, height, sourceX, sourceY, width, height);
    }

    void drawAtNaturalSize (juce::Graphics& g, const juce::Image& image, int x, int y)
    {
        drawUnscaled (g, image, x, y, 0, 0, image.getWidth(), image.getHeight());
    }

    // valueIndex selects an element of displayValues. cells is how many characters the readout
    // holds and sets its right alignment. withSign reserves a sign column before the digits.
    struct ReadoutRow
    {
        int valueIndex;
        int x, y;
        bool asInteger;
        int cells;
        bool withSign;
    };

    // One row per readout, in drawing order.
    constexpr ReadoutRow readoutTable[] =
    {
        {  0,  51, 229, true,  5, false },   // HPF (Hz)
        {  1, 150, 229, true,  5, false },   // LPF (Hz)
        {  2,  63, 405, true,  3, false },   // channel link (%)
        {  3, 162, 405, true,  3, false },   // peak/RMS (%)
        {  4, 298, 229, false, 4, true  },   // threshold (dB)
        {  5, 405, 229, false, 4, false },   // ratio
        {  6, 507, 229, false, 4, false },   // knee (dB)
        {  7, 290, 405, false, 5, false },   // attack (ms)
        {  8, 385, 405, true,  5, false },   // release (ms)
        { 12, 655, 280, false, 4, true  },   // input peak hold (dB)
        { 13, 755, 280, false, 4, true  },   // output peak hold (dB)
        { 14, 860, 280, false, 4, false },   // gain-reduction hold (dB)
        {  9, 655, 435, false, 4, true  },   // input gain (dB)
        { 10, 755, 435, false, 4, true  },   // output gain (dB)
        { 11, 852, 435, true,  3, true  },   // dry/wet (%)
    };

    // A row added here needs numReadouts raised to match, or the build fails.
    static_assert (std::size (readoutTable) == TarnwickAudioProcessorEditor::numReadouts);

    struct MeterBar
    {
        // Points at the processor's atomic LED step for this bar, so one loop can read all five.
        std::atomic<int> TarnwickAudioProcessor::* step;
        int heightIndex;     // element of meterHeights
        int lastStepIndex;   // element of meterLastSteps
        bool isGainReduction;
        int x;
    };

    // Drawing order. The two smoothing arrays list the bars differently.
    constexpr MeterBar meterBars[] =
    {
        { &TarnwickAudioProcessor::inputLedStepL,        0, 0, false, 645 },
        { &TarnwickAudioProcessor::inputLedStepR,        2, 1, false, 701 },
        { &TarnwickAudioProcessor::outputLedStepL,       1, 2, false, 745 },
        { &TarnwickAudioProcessor::outputLedStepR,       3, 3, false, 800 },
        { &TarnwickAudioProcessor::gainReductionLedStep, 4, 4, true,  871 },
    };

    // Adding a bar needs numMeters and both smoothing arrays to grow as well.
    static_assert (std::size (meterBars) == TarnwickAudioProcessorEditor::numMeters);

    constexpr int levelBarBottom = 269;   // level bars grow upwards from here
    constexpr int gainReductionBarTop = 93;

    // The digit strip has twelve rows: 0–9 for the digits, 10 for the minus sign and 11 for the
    // point. The minus and point are narrower cuts taken from inside their rows.
    constexpr int glyphRows = 12;
    constexpr int minusGlyphRow = 10, minusSourceX = 2, minusWidth = 10;
    constexpr int pointGlyphRow = 11, pointSourceX = 3, pointWidth = 6;
    constexpr int signColumnWidth = 10;
    constexpr int pointAdvance = 6;
}

void TarnwickAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Fills any area the background image does not cover.
    g.fillAll (juce::Colour (0xff555555));
    g.setOpacity (1.0f);

    if (! enableButton->getToggleState())
    {
        // Bypassed: the dimmed face only; the meters keep their state for later.
        drawAtNaturalSize (g, fetchImage (BinaryData::backgroundOffImage_png, BinaryData::backgroundOffImage_pngSize), 0, 0);
        return;
    }

    drawAtNaturalSize (g, fetchImage (BinaryData::backgroundOnImage_png, BinaryData::backgroundOnImage_pngSize), 0, 0);

    if (sideChainButton->getToggleState())
        drawAtNaturalSize (g, fetchImage (BinaryData::sideChainLitImage_png, BinaryData::sideChainLitImage_pngSize), 500, 304);

    if (msButton->getToggleState())
        drawAtNaturalSize (g, fetchImage (BinaryData::msLitImage_png, BinaryData::msLitImage_pngSize), 500, 346);

    if (autoReleaseButton->getToggleState())
        drawAtNaturalSize (g, fetchImage (BinaryData::autoReleaseLitImage_png, BinaryData::autoReleaseLitImage_pngSize), 500, 388);

    if (limitButton->getToggleState())
        drawAtNaturalSize (g, fetchImage (BinaryData::limitLitImage_png, BinaryData::limitLitImage_pngSize), 500, 431);

    const std::pair<const juce::Button*, int> holdResetAreas[] =
    {
        { &inputHoldResetButton,         645 },
        { &outputHoldResetButton,        744 },
        { &gainReductionHoldResetButton, 842 },
    };

    // The pressed image shows only while the button is held down, not after it is released.
    for (const auto& [button, x] : holdResetAreas)
        if (button->getState() == juce::Button::buttonDown)
            drawAtNaturalSize (g, fetchImage (BinaryData::holdResetPressedImage_png, BinaryData::holdResetPressedImage_pngSize), x, 306);

    for (const auto& row : readoutTable)
        drawNumericReadout (g, row.x, row.y, row.asInteger, row.cells, displayValues[row.valueIndex], row.withSign);

    for (const auto& bar : meterBars)
    {
        // A relaxed load is enough because each bar uses a single value and no ordering with other
        // data is needed.
        const int step = (processorRef.*(bar.step)).load (std::memory_order_relaxed);
        const double target = bar.isGainReduction ? gainReductionMeterHeight (step) : levelMeterHeight (step);
        const double previous = meterHeights[bar.heightIndex];

        // A rising step jumps most of the way; otherwise the bar eases a tenth per paint.
        const double a = step > meterLastSteps[bar.lastStepIndex] ? 0.9 : 0.1;
        // For example, a level bar at 50 whose step rises from 2 to 5 targets 85, giving 0.9·85 +
        // 0.1·50 = 81.5, which truncates to 81. If the step then falls to 3, the target is 53 and
        // the bar becomes 0.1·53 + 0.9·81 = 78.2, so 78.
        const int height = (int) (a * target + (1.0 - a) * previous);

        // Both values are stored for the next paint; without them every bar would jump straight to
        // its target.
        meterLastSteps[bar.lastStepIndex] = step;
        meterHeights[bar.heightIndex] = (double) height;

        if (bar.isGainReduction)
        {
            // Above 178 the source runs past the image; JUCE clips it, so at most the
            // whole bar shows, unstretched.
            const auto image = fetchImage (BinaryData::gainReductionMeterImage_png, BinaryData::gainReductionMeterImage_pngSize);
            drawUnscaled (g, image, bar.x, gainReductionBarTop, 0, 0, image.getWidth(), height);
        }
        else
        {
            const auto image = fetchImage (BinaryData::levelMeterImage_png, BinaryData::levelMeterImage_pngSize);
            // The bar grows upward, so it takes the bottom `height` rows of the image. A height of
            // 85 draws from y 184, starting 85 rows above the image's bottom.
            drawUnscaled (g, image, bar.x, levelBarBottom - height, 0, image.getHeight() - height, image.getWidth(), height);
        }
    }
}

// Draws a right-aligned value, writing the magnitude with the digit glyphs and the sign
// separately. Values of -99.9 or below, and NaN, draw nothing at all.
void TarnwickAudioProcessorEditor::drawNumericReadout (juce::Graphics& g, int x, int y, bool asInteger, int cells,
                                                       double value, bool withSign)
{
    if (value <= -99.9 || std::isnan (value))
        return;

    const auto strip = fetchImage (BinaryData::digitStrip_png, BinaryData::digitStrip_pngSize);
    const int cellWidth = strip.getWidth();

    // to_chars ignores the C locale: a host that sets one with a decimal comma must
    // not make the point glyph vanish. Room for the longest double in fixed notation.
    char formatted[std::numeric_limits<double>::max_exponent10 + 8] = {};
    const double magnitude = std::abs (value);

    // Integer readouts truncate toward zero, so 79.6 shows as 79, and are capped at INT_MAX. Other
    // readouts round to one decimal place.
    const auto result = asInteger
        ? std::to_chars (formatted, formatted + sizeof (formatted),
                         (int) juce::jmin (magnitude, (double) std::numeric_limits<int>::max()))
        : std::to_chars (formatted, formatted + sizeof (formatted), magnitude, std::chars_format::fixed, 1);

    // The text is cut to its first `cells` characters.
    char text[10] = {};
    // Clamps cells to 0–9 and length to the formatted text. A cells value above 9 therefore
    // behaves as 9.
    const int length = juce::jmin (juce::jlimit (0, (int) sizeof (text) - 1, cells), (int) (result.ptr - formatted));
    std::copy (formatted, formatted + length, text);

    // For example, an HPF of 80 in a 5-cell readout gives "80", length 2, so drawing starts three
    // cell widths to the right of x.
    int glyphX = x + cellWidth * (cells - length);

    if (withSign)
    {
        // The minus sits in the sign column at x. For example, -12.5 with 4 cells draws the minus
        // at x, then "12.5" from x + 10. A value of -0.04 shows as a minus before "0.0".
        if (value < 0.0)
            drawDigitGlyph (g, x, y, '-');

        glyphX += signColumnWidth;
    }

    for (int i = 0; i < length; ++i)
    {
        drawDigitGlyph (g, glyphX, y, text[i]);
        // The point advances only 6 pixels; every other glyph advances a full cell.
        glyphX += text[i] == '.' ? pointAdvance : cellWidth;
    }
}

void TarnwickAudioProcessorEditor::drawDigitGlyph (juce::Graphics& g, int x, int y, char c)
{
    const auto strip = fetchImage (BinaryData::digitStrip_png, BinaryData::digitStrip_pngSize);
    const int width = strip.getWidth();
    const int glyphHeight = strip.getHeight() / glyphRows;

    // Any character other than a digit, minus or point draws nothing.
    if (c >= '0' && c <= '9')
        drawUnscaled (g, strip, x, y, 0, (c - '0') * glyphHeight, width, glyphHeight);
    else if (c == '-')
        drawUnscaled (g, strip, x, y, minusSourceX, minusGlyphRow * glyphHeight, minusWidth, glyphHeight);
    else if (c == '.')
        drawUnscaled (g, strip, x, y, pointSourceX, pointGlyphRow * glyphHeight, pointWidth, glyphHeight);
}

int TarnwickAudioProcessorEditor::levelMeterHeight (int step)
{
    // A level bar never drops below 5 pixels.
    if (step <= 0)
        return 5;

    // Steps 1 to 10 give 21 to 165 pixels, and any higher step gives 178.
    return step <= 10 ? 16 * step + 5 : 178;
}

int TarnwickAudioProcessorEditor::gainReductionMeterHeight (int step)
{
    if (step <= 0)
        return 0;

    // Steps 1 to 10 give 11 to 155 pixels, and any higher step gives 185. Step 0 or below gives an
    // empty bar.
    return step <= 10 ? 16 * step - 5 : 185;
}
