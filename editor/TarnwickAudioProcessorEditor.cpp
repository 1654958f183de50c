/*
 * Builds the plug-in window and keeps it in step with the processor in both directions. The
 * constructor walks the processor's parameters and makes a rotary knob for each float whose ID is
 * in the knob table and a switch for each listed bool ID, storing each control through a member
 * pointer. It then sets up the logo, hold-reset and update-badge image buttons. Knob callbacks
 * find their parameter again by the knob's name and pass gestures and values to it. A 50 ms timer
 * copies parameter values back onto the controls and into the readouts, always without notifying.
 * The destructor detaches every look-and-feel before it deletes the raw-pointer children.
 */
#include "editor/TarnwickAudioProcessorEditor.h"

#include "BinaryData.h"
#include "editor/EditorEnvironment.h"
#include "processor/ParameterAssignment.h"

namespace
{
    using SliderMember = juce::Slider* TarnwickAudioProcessorEditor::*;
    using ToggleMember = juce::ToggleButton* TarnwickAudioProcessorEditor::*;

    // Chooses how a row's skewValue is applied: not at all, as a skew factor, or as the value that
    // sits at the middle of the knob's travel.
    enum class Skew { none, factor, fromMidPoint };

    using SourceMember = juce::AudioParameterFloat* TarnwickAudioProcessor::*;

    // One row per knob: the constructor matches parameterId against each float parameter's ID, and
    // the timer reads source to move the knob stored at member.
    struct KnobSetup
    {
        const char* parameterId;
        SliderMember member;
        SourceMember source;        // the parameter the timer shows on the knob
        int dragDistance;           // pixels for the whole range
        double doubleClickValue;    // the parameter's default
        Skew skew;
        // Unused for Skew::none. For fromMidPoint it is a position in the 0..1 range, so hpf's 0.1
        // puts 0.1 at the knob's half-way point.
        double skewValue;
    };

    using Editor = TarnwickAudioProcessorEditor;
    using Processor = TarnwickAudioProcessor;

    // One row per knob, in member order.
    const KnobSetup knobSetupTable[] =
    {
        { "dbHPF",       &Editor::hpfSlider,        &Processor::hpfParam,        200, 0.0,    Skew::fromMidPoint, 0.1  },
        { "dbLPF",       &Editor::lpfSlider,        &Processor::lpfParam,        200, 1.0,    Skew::fromMidPoint, 0.2  },
        { "dbCH_link",   &Editor::chLinkSlider,     &Processor::chLinkParam,     200, 0.7,    Skew::none,         0.0  },
        { "dbPeakRMS",   &Editor::peakRmsSlider,    &Processor::peakRmsParam,    200, 0.205,  Skew::none,         0.0  },
        { "dbThreshold", &Editor::thresholdSlider,  &Processor::thresholdParam,  300, 0.879,  Skew::none,         0.0  },
        { "dbRatio",     &Editor::ratioSlider,      &Processor::ratioParam,      200, 0.178,  Skew::factor,       0.5  },
        { "dbKnee",      &Editor::kneeSlider,       &Processor::kneeParam,       200, 0.0659, Skew::fromMidPoint, 0.2  },
        { "dbAttack",    &Editor::attackSlider,     &Processor::attackParam,     300, 0.01,   Skew::factor,       0.5  },
        { "dbRelease",   &Editor::releaseSlider,    &Processor::releaseParam,    300, 0.067,  Skew::fromMidPoint, 0.15 },
        { "dbInput",     &Editor::inputSlider,      &Processor::inputParam,      200, 0.5,    Skew::none,         0.0  },
        { "dbOutput",    &Editor::outputSlider,     &Processor::outputParam,     200, 0.5,    Skew::none,         0.0  },
        { "dbDryWet",    &Editor::dryWetSlider,     &Processor::dryWetParam,     200, 1.0,    Skew::none,         0.0  },
    };

    // Only the destructor uses this list; the constructor picks each switch's member through its
    // own ID chain.
    const ToggleMember switchMembers[] =
    {
        &Editor::enableButton, &Editor::sideChainButton, &Editor::msButton,
        &Editor::autoReleaseButton, &Editor::limitButton,
    };

    // ImageCache keeps the decoded image, so the repeated calls from the constructor and resized()
    // do not decode it again.
    juce::Image logoImage()
    {
        return juce::ImageCache::getFromMemory (BinaryData::logoImage_png, BinaryData::logoImage_pngSize);
    }

    // The logo in all three states, unscaled, with no overlay.
    void setLogoImages (juce::ImageButton& button, const juce::Image& logo)
    {
        // Alpha zero, so the overlay colour tints nothing in any state.
        const auto transparent = juce::Colour (0x00000000);
        button.setImages (false, false, false,
                          logo, 1.0f, transparent,
                          logo, 1.0f, transparent,
                          logo, 1.0f, transparent, 0.0f);
    }

    // A missing parameter reads as off, so its switch shows off and the knob pointers dim.
    bool isOn (const juce::AudioParameterBool* parameter)
    {
        return parameter != nullptr && parameter->get();
    }

    // A missing parameter reads as 0.0, so its readout shows the formula's zero point, for example
    // -50 for the threshold.
    double valueOf (const juce::AudioParameterFloat* parameter)
    {
        return parameter != nullptr ? (double) parameter->get() : 0.0;
    }

    // Switches exist only for bool IDs that were found, so nulls are skipped. dontSendNotification
    // keeps the timer's update from reaching the button listener.
    void setToggle (juce::ToggleButton* button, bool state)
    {
        if (button != nullptr)
            button->setToggleState (state, juce::dontSendNotification);
    }

    // Linear search by display name, cut to 100 characters. The first name match decides: if it is
    // of the other parameter type, the cast gives nullptr and the search does not go on.
    template <typename ParameterType>
    ParameterType* findParameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        const auto parameters = processor.getParameters();

        for (auto* parameter : parameters)
            if (parameter->getName (100) == name)
                return dynamic_cast<ParameterType*> (parameter);

        return nullptr;
    }
}

//==============================================================================
TarnwickAudioProcessorEditor::TarnwickAudioProcessorEditor (TarnwickAudioProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    // The whole process's default, so that the dialogs and any text follow the
    // user's language too.
    const auto typefaceName = EditorEnvironment::defaultTypefaceForLanguage (EditorEnvironment::getDisplayLanguage());

    // With no typeface for the language, the default look-and-feel keeps its own.
    if (typefaceName.isNotEmpty())
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (typefaceName);

    // A single rotary look-and-feel for all twelve knobs, created before any knob points at it.
    rotaryLookAndFeel = std::make_unique<CustomLookAndFeel_RotarySlider>();

    const auto parameters = processorRef.getParameters();

    // A parameter whose ID is in neither table gets no control, and its member stays nullptr,
    // which every later use checks.
    for (auto* parameter : parameters)
    {
        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            for (const auto& row : knobSetupTable)
            {
                if (floatParameter->getParameterID() != row.parameterId)
                    continue;

                // A raw child with no owner but the member pointer; the destructor deletes it.
                auto* knob = new juce::Slider();
                // This name is the key getParameterForSlider uses to find the parameter again.
                knob->setName (floatParameter->getName (100));
                addAndMakeVisible (knob);
                knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                knob->addListener (this);
                // The knob spans 0 to 1 in steps of 0.001. The timer sets it straight from the
                // parameter's get(), and sliderValueChanged writes the raw slider value back.
                knob->setRange (0.0, 1.0, 0.001);
                knob->setMouseDragSensitivity (row.dragDistance);
                knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
                // A double-click, or a single click with Alt held, sets the row's default value.
                knob->setDoubleClickReturnValue (true, row.doubleClickValue, juce::ModifierKeys::altModifier);
                // A click does not jump the knob to the pointer; only a drag moves it.
                knob->setSliderSnapsToMousePosition (false);

                if (row.skew == Skew::factor)
                    knob->setSkewFactor (row.skewValue);
                else if (row.skew == Skew::fromMidPoint)
                    knob->setSkewFactorFromMidPoint (row.skewValue);

                knob->setLookAndFeel (rotaryLookAndFeel.get());
                // Each ID matches at most one row, so the search stops at the first hit.
                this->*row.member = knob;
                break;
            }
        }

        if (auto* boolParameter = dynamic_cast<juce::AudioParameterBool*> (parameter))
        {
            const auto id = boolParameter->getParameterID();

            // Makes one switch and a fresh look-and-feel of the type held by the given unique_ptr,
            // so each switch owns a different class of look.
            const auto buildSwitch = [this, boolParameter] (ToggleMember member, auto& switchLookAndFeel)
            {
                auto* toggle = new juce::ToggleButton();
                toggle->setName (boolParameter->getName (100));
                addAndMakeVisible (toggle);
                // Starts on; the first timer tick sets the parameter's real state.
                toggle->setToggleState (true, juce::dontSendNotification);
                toggle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
                toggle->addListener (this);
                // The element type is taken from the unique_ptr passed in, so the same lambda
                // builds each of the five look-and-feel classes.
                switchLookAndFeel = std::make_unique<typename std::decay_t<decltype (switchLookAndFeel)>::element_type>();
                toggle->setLookAndFeel (switchLookAndFeel.get());
                toggle->setWantsKeyboardFocus (false);
                this->*member = toggle;
            };

            // A bool parameter with any other ID gets no switch.
            if (id == "dbEnable")            buildSwitch (&Editor::enableButton, enableLookAndFeel);
            else if (id == "dbSideChain")    buildSwitch (&Editor::sideChainButton, sideChainLookAndFeel);
            else if (id == "dbMS")           buildSwitch (&Editor::msButton, msLookAndFeel);
            else if (id == "dbAutoRelease")  buildSwitch (&Editor::autoReleaseButton, autoReleaseLookAndFeel);
            else if (id == "dbLimit")        buildSwitch (&Editor::limitButton, limitLookAndFeel);
        }
    }

    // Loaded once for the two image buttons that show it.
    const auto logo = logoImage();

    addAndMakeVisible (aboutButton);
    aboutButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    aboutButton.setToggleState (true, juce::dontSendNotification);
    aboutButton.addListener (this);
    setLogoImages (aboutButton, logo);
    aboutButton.setWantsKeyboardFocus (false);

    // The three hold-reset buttons get the same cursor, listener and focus setup.
    for (auto* holdReset : { &inputHoldResetButton, &outputHoldResetButton, &gainReductionHoldResetButton })
    {
        addAndMakeVisible (*holdReset);
        holdReset->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        holdReset->addListener (this);
        holdReset->setWantsKeyboardFocus (false);
    }

    addAndMakeVisible (notificationButton);
    notificationLookAndFeel = std::make_unique<CustomLookAndFeel_NoticationBtn>();
    notificationButton.setLookAndFeel (notificationLookAndFeel.get());
    notificationButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    notificationButton.setToggleState (true, juce::dontSendNotification);
    notificationButton.addListener (this);
    // Stays hidden until a tick finds an update available while the window is showing.
    notificationButton.setVisible (false);
    // The badge's look-and-feel ignores the image, but an ImageButton only paints
    // while it holds one.
    setLogoImages (notificationButton, logo);

    // setSize calls resized(), so every child must already exist for setBoundsOf to place it.
    setSize (960, 512);

    std::fill (std::begin (displayValues), std::end (displayValues), 0.0);
    std::fill (std::begin (meterHeights), std::end (meterHeights), 0.0);
    std::fill (std::begin (meterLastSteps), std::end (meterLastSteps), 0);

    // Twenty ticks a second drive every display update.
    startTimer (50);
}

TarnwickAudioProcessorEditor::~TarnwickAudioProcessorEditor()
{
    // Stops ticks first, so no callback reaches children while they are being deleted.
    stopTimer();

    // Detach every look-and-feel before the members that own them go.
    for (auto member : switchMembers)
        if (auto* toggle = this->*member)
            toggle->setLookAndFeel (nullptr);

    // The badge button is declared before its look-and-feel pointer, so that pointer is destroyed
    // first. Without this detach the button would still point at a deleted look-and-feel.
    for (auto* button : { &aboutButton, &inputHoldResetButton, &outputHoldResetButton,
                          &gainReductionHoldResetButton, &notificationButton })
        button->setLookAndFeel (nullptr);

    // Knobs point at the shared rotary look-and-feel, which the member unique_ptr frees after this
    // body.
    for (const auto& row : knobSetupTable)
        if (auto* knob = this->*row.member)
            knob->setLookAndFeel (nullptr);

    // Deleting only after all detaching, and nulling each member, leaves no pointer to a freed
    // child.
    for (auto member : switchMembers)
    {
        delete (this->*member);
        this->*member = nullptr;
    }

    for (const auto& row : knobSetupTable)
    {
        delete (this->*row.member);
        this->*row.member = nullptr;
    }
}

// Fixed pixel layout for the 960 x 512 window. Controls that were never created are skipped.
void TarnwickAudioProcessorEditor::resized()
{
    const auto setBoundsOf = [] (juce::Component* child, int x, int y, int w, int h)
    {
        if (child != nullptr)
            child->setBounds (x, y, w, h);
    };

    const auto logo = logoImage();

    setBoundsOf (enableButton, 43, 16, 40, 40);
    // Sized to the logo's own pixels, so the image is drawn unscaled.
    setBoundsOf (&aboutButton, 630, 6, logo.getWidth(), logo.getHeight());
    setBoundsOf (hpfSlider, 48, 151, 66, 66);
    setBoundsOf (lpfSlider, 148, 151, 66, 66);
    setBoundsOf (chLinkSlider, 48, 328, 66, 66);
    setBoundsOf (peakRmsSlider, 148, 328, 66, 66);
    setBoundsOf (thresholdSlider, 289, 151, 66, 66);
    setBoundsOf (ratioSlider, 389, 151, 66, 66);
    setBoundsOf (kneeSlider, 489, 151, 66, 66);
    setBoundsOf (attackSlider, 289, 328, 66, 66);
    setBoundsOf (releaseSlider, 389, 328, 66, 66);
    setBoundsOf (sideChainButton, 500, 304, 98, 39);
    setBoundsOf (msButton, 500, 346, 98, 39);
    setBoundsOf (autoReleaseButton, 500, 388, 98, 39);
    setBoundsOf (limitButton, 500, 431, 98, 39);
    setBoundsOf (&inputHoldResetButton, 643, 305, 60, 20);
    setBoundsOf (&outputHoldResetButton, 743, 305, 60, 20);
    setBoundsOf (&gainReductionHoldResetButton, 843, 305, 60, 20);
    setBoundsOf (inputSlider, 649, 358, 66, 66);
    setBoundsOf (outputSlider, 748, 358, 66, 66);
    setBoundsOf (dryWetSlider, 847, 358, 66, 66);
    setBoundsOf (&notificationButton, 930, 6, 24, 24);
}

//==============================================================================
juce::AudioParameterFloat* TarnwickAudioProcessorEditor::getParameterForSlider (juce::Slider* slider)
{
    // The slider must not be null. The lookup works only for sliders whose name is a float
    // parameter's display name.
    return findParameterNamed<juce::AudioParameterFloat> (processorRef, slider->getName());
}

juce::AudioParameterBool* TarnwickAudioProcessorEditor::getParameterForButton (juce::Button* button)
{
    // Same name-based lookup for buttons. A name that first matches a float parameter gives
    // nullptr.
    return findParameterNamed<juce::AudioParameterBool> (processorRef, button->getName());
}

// Opens a host gesture only for sliders whose name finds a float parameter.
void TarnwickAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
        parameter->beginChangeGesture();
}

void TarnwickAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = getParameterForSlider (slider))
        parameter->endChangeGesture();
}

// A write needs two things: the name must find a float parameter, and the slider must be one of
// the editor's own knobs. A stray slider that carries a parameter's name writes nothing.
void TarnwickAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* parameter = getParameterForSlider (slider);

    if (parameter == nullptr)
        return;

    for (const auto& row : knobSetupTable)
    {
        if (this->*row.member == slider)
        {
            // Only a real change reaches the host.
            ParameterAssignment::assign (*parameter, (float) slider->getValue());
            return;
        }
    }
}

// Pulls processor state into the editor. Every control change here uses dontSendNotification, so
// nothing is sent back to the host.
void TarnwickAudioProcessorEditor::timerCallback()
{
    auto& p = processorRef;
    const bool enabled = isOn (p.enableParam);

    setToggle (enableButton, enabled);

    // All twelve knobs share this look-and-feel: one flag lights or dims every pointer.
    rotaryLookAndFeel->enabled = enabled;

    setToggle (sideChainButton, isOn (p.sideChainParam));
    setToggle (msButton, isOn (p.msParam));
    setToggle (autoReleaseButton, isOn (p.autoReleaseParam));
    setToggle (limitButton, isOn (p.limitParam));

    // Knobs for parameters that are missing, or that were never built, are left alone.
    for (const auto& row : knobSetupTable)
        if (auto* knob = this->*row.member; knob != nullptr && p.*row.source != nullptr)
            knob->setValue ((double) (p.*row.source)->get(), juce::dontSendNotification);

    // Turns 0..1 parameter values into display units. For example, threshold 0.5 gives 0.5*50-50 =
    // -25, ratio 0 gives 0.5 and ratio 1 gives 20, and input 0.5 gives 0.
    displayValues[0] = valueOf (p.hpfParam) * 20000.0;
    displayValues[1] = valueOf (p.lpfParam) * 20000.0;
    displayValues[2] = valueOf (p.chLinkParam) * 100.0;
    displayValues[3] = valueOf (p.peakRmsParam) * 100.0;
    displayValues[4] = valueOf (p.thresholdParam) * 50.0 - 50.0;
    displayValues[5] = valueOf (p.ratioParam) * 19.5 + 0.5;
    displayValues[6] = valueOf (p.kneeParam) * 45.0;
    displayValues[7] = valueOf (p.attackParam) * 50.0;
    displayValues[8] = valueOf (p.releaseParam) * 1500.0;
    displayValues[9] = valueOf (p.inputParam) * 40.0 - 20.0;
    displayValues[10] = valueOf (p.outputParam) * 40.0 - 20.0;
    displayValues[11] = valueOf (p.dryWetParam) * 100.0;
    // The three hold values are shown as the processor stores them; relaxed loads suffice because
    // only each value matters, not its order against other memory.
    displayValues[12] = p.inputPeakHoldDb.load (std::memory_order_relaxed);
    displayValues[13] = p.outputPeakHoldDb.load (std::memory_order_relaxed);
    displayValues[14] = p.gainReductionHoldDb.load (std::memory_order_relaxed);

    // A hidden or minimised window needs no badge change and no repaint.
    if (isShowing())
    {
        // The badge follows the flag only on visible ticks, so a hidden window keeps the badge
        // state it had.
        notificationButton.setVisible (p.updateAvailable.load (std::memory_order_relaxed));
        repaint();
    }
}
