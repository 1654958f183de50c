/*
 * Declares the editor, which owns its knobs and switches as raw pointers made in the constructor,
 * its image buttons as plain members, and one look-and-feel per kind of control in unique_ptrs.
 * Slider and button callbacks, the timer and the lookups all share these members. Declaration
 * order matters: members are destroyed in reverse, so the destructor must detach look-and-feels
 * from buttons that outlive them.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/CustomLookAndFeel.h"
#include "editor/EditorButtons.h"
#include "processor/TarnwickAudioProcessor.h"

// The plug-in's fixed 960 x 512 window: image-drawn knobs, switches, readouts and
// meters bound to the processor's parameters by name, refreshed every 50 ms.
class TarnwickAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Slider::Listener,
                                     public juce::Timer,
                                     public juce::Button::Listener
{
public:
    // Needs the processor's parameters already made, since controls are created only for IDs found
    // among them.
    explicit TarnwickAudioProcessorEditor (TarnwickAudioProcessor& p);
    // Stops the timer, detaches look-and-feels, then deletes the knobs and switches.
    ~TarnwickAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    void timerCallback() override;

    void buttonClicked (juce::Button* button) override;

    // Both find the parameter by the control's name, that is the parameter's display name, and
    // return nullptr when the first match is missing or of the other type.
    juce::AudioParameterFloat* getParameterForSlider (juce::Slider* slider);
    juce::AudioParameterBool* getParameterForButton (juce::Button* button);

    // Readouts are drawn from the digit strip, right-aligned in 12-pixel cells.
    static void drawNumericReadout (juce::Graphics& g, int x, int y, bool asInteger, int cells,
                                    double value, bool withSign);
    static void drawDigitGlyph (juce::Graphics& g, int x, int y, char c);

    // Target bar heights in pixels for a meter step 0..11.
    static int levelMeterHeight (int step);
    static int gainReductionMeterHeight (int step);

    void showAboutWindow (const DialogTexts& texts);
    void showUpdatePrompt (const DialogTexts& texts);
    void closeAboutWindow (int result);
    void handleUpdatePromptResult (int result, const DialogTexts& texts);

    // Twelve knob readouts in table order, followed by the input, output and gain-reduction hold
    // values at indices 12 to 14.
    static constexpr int numReadouts = 15;
    static constexpr int numMeters = 5;

    //==============================================================================
    // Members, in declared order. Public so tests can reach the children directly.
    TarnwickAudioProcessor& processorRef;

    // Null until a float parameter with the matching ID is found; the editor deletes it in its
    // destructor.
    juce::Slider* hpfSlider = nullptr;
    juce::Slider* lpfSlider = nullptr;
    juce::Slider* chLinkSlider = nullptr;
    juce::Slider* peakRmsSlider = nullptr;
    juce::Slider* thresholdSlider = nullptr;
    juce::Slider* ratioSlider = nullptr;
    juce::Slider* kneeSlider = nullptr;
    juce::Slider* attackSlider = nullptr;
    juce::Slider* releaseSlider = nullptr;
    juce::Slider* inputSlider = nullptr;
    juce::Slider* outputSlider = nullptr;
    juce::Slider* dryWetSlider = nullptr;

    // Null until a bool parameter with the matching ID is found; deleted in the destructor.
    juce::ToggleButton* enableButton = nullptr;
    juce::ToggleButton* sideChainButton = nullptr;
    juce::ToggleButton* msButton = nullptr;
    juce::ToggleButton* autoReleaseButton = nullptr;
    juce::ToggleButton* limitButton = nullptr;

    // Plain members, so the editor's destruction frees them, after the look-and-feel pointers
    // declared below.
    juce::ImageButton aboutButton;
    juce::ImageButton inputHoldResetButton;
    juce::ImageButton outputHoldResetButton;
    juce::ImageButton gainReductionHoldResetButton;

    std::unique_ptr<CustomLookAndFeel_EnableBtn> enableLookAndFeel;
    // Shared by every knob; its enabled flag, set each tick from the enable parameter, lights or
    // dims all pointers at once.
    std::unique_ptr<CustomLookAndFeel_RotarySlider> rotaryLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_SideChainBtn> sideChainLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_MSBtn> msLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_AutoReleaseBtn> autoReleaseLookAndFeel;
    std::unique_ptr<CustomLookAndFeel_LimitBtn> limitLookAndFeel;

    // Written only by the timer, in display units.
    double displayValues[numReadouts] {};
    double meterHeights[numMeters] {};
    int meterLastSteps[numMeters] {};

    // Declared before its look-and-feel, so it outlives it; the destructor's detach covers the
    // gap.
    juce::ImageButton notificationButton;
    std::unique_ptr<CustomLookAndFeel_NoticationBtn> notificationLookAndFeel;

    std::unique_ptr<juce::AlertWindow> updatePromptWindow;
    std::unique_ptr<juce::AlertWindow> aboutWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickAudioProcessorEditor)
};
