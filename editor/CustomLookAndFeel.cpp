#include "editor/CustomLookAndFeel.h"

// Placeholder bodies: replaced by the look-and-feel drawing.
CustomLookAndFeel::CustomLookAndFeel() {}
void CustomLookAndFeel_RotarySlider::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) {}
void CustomLookAndFeel_NoticationBtn::drawImageButton (juce::Graphics&, juce::Image*, int, int, int, int,
                                                       const juce::Colour&, float, juce::ImageButton&) {}
