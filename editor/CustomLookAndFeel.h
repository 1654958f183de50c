#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feels: knobs drawn from the frame strip and a rotated
// pointer, the red new-version badge, and toggles that draw nothing (the editor's
// paint shows their state with lit images).
struct CustomLookAndFeel : public juce::LookAndFeel_V4
{
    CustomLookAndFeel();

    // Lit or unlit knob pointer; the editor's timer follows the Enable parameter.
    bool enabled = false;
};

struct CustomLookAndFeel_RotarySlider : public CustomLookAndFeel
{
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;
};

struct CustomLookAndFeel_NoticationBtn : public CustomLookAndFeel
{
    void drawImageButton (juce::Graphics& g, juce::Image* image,
                          int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity,
                          juce::ImageButton& button) override;
};

#define TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL(ClassName)                                        \
    struct ClassName : public CustomLookAndFeel                                                \
    {                                                                                          \
        void drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float,      \
                          bool, bool, bool, bool) override {}                                 \
    };

TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL (CustomLookAndFeel_SideChainBtn)
TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL (CustomLookAndFeel_EnableBtn)
TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL (CustomLookAndFeel_MSBtn)
TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL (CustomLookAndFeel_AutoReleaseBtn)
TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL (CustomLookAndFeel_LimitBtn)

#undef TARNWICK_SILENT_TOGGLE_LOOK_AND_FEEL
