/*
 * Draws the editor's rotary knobs and its notification badge entirely by hand. Each knob is one of
 * three frames cut from an embedded strip, picked by the knob's whole-degree angle, with a lit or
 * unlit pointer image rotated to that angle on top. The badge is painted from paths alone, and
 * both methods ignore the bounds and colours JUCE passes in.
 */
#include "editor/CustomLookAndFeel.h"

#include "BinaryData.h"

CustomLookAndFeel::CustomLookAndFeel() = default;

void CustomLookAndFeel_RotarySlider::drawRotarySlider (juce::Graphics& g, int, int, int, int,
                                                       float sliderPosProportional, float, float,
                                                       juce::Slider&)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Maps the 0–1 slider position onto a 270° sweep centred on straight up. For example, 0 gives
    // -135°, 0.5 gives 0° and 1 gives 135°.
    const float angleDeg = sliderPosProportional * 270.0f - 135.0f;

    const auto strip = juce::ImageCache::getFromMemory (BinaryData::knobFrameStrip_png,
                                                        BinaryData::knobFrameStrip_pngSize);
    // The strip holds three frames stacked vertically, each as wide as the strip.
    const int frameHeight = strip.getHeight() / 3;
    const int frameWidth = strip.getWidth();

    // The three frames differ only in their highlights; stepping through them by
    // whole degrees makes the body seem to catch the light as it turns.
    const int k = (int) angleDeg;
    // For example, 100° truncates to k = 100, and 100 % 3 = 1 selects the second frame.
    const int row = (k % 3 == 0) ? 0 : (k % 3 == 1 ? 1 : 2);

    // Drawn at a fixed 2-pixel offset rather than at the x and y JUCE supplies.
    g.drawImage (strip, 2, 2, frameWidth, frameHeight,
                 0, row * frameHeight, frameWidth, frameHeight, false);

    // Reads the base class's enabled flag, which is set from outside and not by this method.
    const auto pointer = enabled
        ? juce::ImageCache::getFromMemory (BinaryData::pointerOnImage_png, BinaryData::pointerOnImage_pngSize)
        : juce::ImageCache::getFromMemory (BinaryData::pointerOffImage_png, BinaryData::pointerOffImage_pngSize);

    const float angleRad = angleDeg * 3.1415927f / 180.0f;

    // Rotates about the fixed point (33, 33) in the component's coordinates, so the pointer image
    // must be laid out around that pivot.
    g.drawImageTransformed (pointer, juce::AffineTransform::rotation (angleRad, 33.0f, 33.0f), false);
}

// Paints a 24-pixel red disc with a white 10-pixel bar and a 4-pixel square below it. The image,
// colour and button arguments are all ignored.
void CustomLookAndFeel_NoticationBtn::drawImageButton (juce::Graphics& g, juce::Image*, int, int, int, int,
                                                       const juce::Colour&, float, juce::ImageButton&)
{
    juce::Path path;

    g.setColour (juce::Colour (0xffff0000));
    path.addEllipse (0.0f, 0.0f, 24.0f, 24.0f);
    g.fillPath (path);

    // Clearing the path stops the disc from being filled again in white.
    path.clear();
    g.setColour (juce::Colour (0xffffffff));
    path.addRectangle (10.0f, 4.0f, 4.0f, 10.0f);
    path.addRectangle (10.0f, 17.0f, 4.0f, 4.0f);
    g.fillPath (path);
}
