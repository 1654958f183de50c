/*
 * Checks that the editor's controls and the processor's parameters stay bound in both directions.
 * HostRecorder listens to the processor and records value changes and gesture begin and end events
 * as a host would see them. BindingFixture attaches it for each test. automate() sets values the
 * way host automation does and then forgets them, so tests see only what the editor sends. Tests
 * drive knobs by drags, setValue or direct callback calls, and call timerCallback directly to
 * check the processor-to-editor direction.
 */
#include "editor/tests/EditorTestFixture.h"

using namespace EditorTestSupport;
using Editor = TarnwickAudioProcessorEditor;

namespace
{
    // What a host hears from the processor.
    struct HostRecorder : public juce::AudioProcessorListener
    {
        // Keeps index and normalised value for each change, in arrival order.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.push_back ({ index, value });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        // Events are stored as text such as "begin 4", so their order and index can be compared
        // together.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ("begin " + juce::String (index));
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ("end " + juce::String (index));
        }

        void clear()   { changes.clear(); events.clear(); }

        std::vector<std::pair<int, float>> changes;
        std::vector<juce::String> events;
    };

    class BindingFixture : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // Registered for the whole test and removed before the base teardown.
            processor.addListener (&host);
        }

        void TearDown() override
        {
            processor.removeListener (&host);
            EditorFixture::TearDown();
        }

        // Automation as a host sends it: normalised value, listeners told.
        void automate (juce::AudioProcessorParameter* parameter, float value)
        {
            // Clearing after the write drops the automation's own notification, so only the
            // editor's reactions remain.
            parameter->setValueNotifyingHost (value);
            host.clear();
        }

        HostRecorder host;
    };

    int indexOf (juce::AudioProcessorParameter* parameter)   { return parameter->getParameterIndex(); }
}

//==============================================================================
TEST_F (BindingFixture, KnobDragIsOneGestureAroundItsChanges)
{
    // Moves the pointer 150 pixels up on the threshold knob, whose row gives 300 pixels for the
    // full range.
    dragBy (*editor->thresholdSlider, 0.0f, -150.0f);

    const auto index = juce::String (indexOf (processor.thresholdParam));
    // Expects exactly a begin, then one change, then an end, all on the threshold's index.
    ASSERT_EQ (host.events.size(), 2u);
    EXPECT_EQ (host.events.front(), "begin " + index);
    EXPECT_EQ (host.events.back(), "end " + index);

    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0].first, indexOf (processor.thresholdParam));
    EXPECT_NEAR (processor.thresholdParam->get(), (float) editor->thresholdSlider->getValue(), 1e-6f);
}

TEST_F (BindingFixture, EveryKnobWritesOnlyItsOwnParameter)
{
    const std::pair<juce::Slider* Editor::*, juce::AudioParameterFloat* TarnwickAudioProcessor::*> pairs[] =
    {
        { &Editor::hpfSlider, &TarnwickAudioProcessor::hpfParam },
        { &Editor::lpfSlider, &TarnwickAudioProcessor::lpfParam },
        { &Editor::chLinkSlider, &TarnwickAudioProcessor::chLinkParam },
        { &Editor::peakRmsSlider, &TarnwickAudioProcessor::peakRmsParam },
        { &Editor::thresholdSlider, &TarnwickAudioProcessor::thresholdParam },
        { &Editor::ratioSlider, &TarnwickAudioProcessor::ratioParam },
        { &Editor::kneeSlider, &TarnwickAudioProcessor::kneeParam },
        { &Editor::attackSlider, &TarnwickAudioProcessor::attackParam },
        { &Editor::releaseSlider, &TarnwickAudioProcessor::releaseParam },
        { &Editor::inputSlider, &TarnwickAudioProcessor::inputParam },
        { &Editor::outputSlider, &TarnwickAudioProcessor::outputParam },
        { &Editor::dryWetSlider, &TarnwickAudioProcessor::dryWetParam },
    };

    for (const auto& [knobMember, parameterMember] : pairs)
    {
        auto* parameter = processor.*parameterMember;
        SCOPED_TRACE (parameter->getName (100));

        host.clear();
        (editor.get()->*knobMember)->setValue (0.321, juce::sendNotificationSync);

        ASSERT_EQ (host.changes.size(), 1u);
        EXPECT_EQ (host.changes[0].first, indexOf (parameter));
        EXPECT_FLOAT_EQ (parameter->get(), 0.321f);
        EXPECT_TRUE (host.events.empty());   // only drags open gestures
    }
}

TEST_F (BindingFixture, KnobMoveThatRoundsToTheCurrentValueStaysSilent)
{
    auto* parameter = processor.ratioParam;

    // A host value that the knob's own grid gives as a slightly different float.
    int k = 1;

    // Looks for a k whose host-set float differs from (float)(k*0.001), which is the knob's grid
    // value.
    for (; k < 1000; ++k)
    {
        automate (parameter, (float) k / 1000.0f);

        if (parameter->get() != (float) (k * 0.001))
            break;
    }

    ASSERT_LT (k, 1000) << "no grid value where the two roundings differ";

    // Moves the knob away silently, so the next setValue is a real slider change and fires
    // sliderValueChanged.
    editor->ratioSlider->setValue (0.9, juce::dontSendNotification);
    editor->ratioSlider->setValue (k * 0.001, juce::sendNotificationSync);
    // The knob's value rounds to the float already stored, so nothing should reach the host.
    EXPECT_TRUE (host.changes.empty());

    // One grid step further is a real change and gives one write.
    editor->ratioSlider->setValue (k * 0.001 + 0.001, juce::sendNotificationSync);
    EXPECT_EQ (host.changes.size(), 1u);
}

TEST_F (BindingFixture, KnobsWriteEvenWhileDisabled)
{
    // Disabling only dims the pointers through the look-and-feel flag; knobs still write.
    automate (processor.enableParam, 0.0f);
    editor->timerCallback();
    EXPECT_FALSE (editor->rotaryLookAndFeel->enabled);

    dragBy (*editor->kneeSlider, 0.0f, -100.0f);
    EXPECT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.events.size(), 2u);
}

TEST_F (BindingFixture, SlidersThatAreNotKnobsOfAFloatParameterDoNothing)
{
    // "Enable" matches a bool parameter first, so a float lookup gives null. "Threshold" finds a
    // float parameter but does not belong to the editor's knobs.
    juce::Slider unknown ("No Such Parameter"), boolName ("Enable"), strayThreshold ("Threshold");

    for (auto* slider : { &unknown, &boolName })
    {
        EXPECT_EQ (editor->getParameterForSlider (slider), nullptr);

        editor->sliderDragStarted (slider);
        editor->sliderValueChanged (slider);
        editor->sliderDragEnded (slider);
    }

    // Found by name, but not one of the editor's knobs: no write.
    strayThreshold.setValue (0.25, juce::dontSendNotification);
    editor->sliderValueChanged (&strayThreshold);

    EXPECT_TRUE (host.changes.empty());
    EXPECT_TRUE (host.events.empty());
}

TEST_F (BindingFixture, LookupsFindParametersByDisplayName)
{
    EXPECT_EQ (editor->getParameterForSlider (editor->peakRmsSlider), processor.peakRmsParam);
    EXPECT_EQ (editor->getParameterForSlider (editor->dryWetSlider), processor.dryWetParam);
    EXPECT_EQ (editor->getParameterForButton (editor->msButton), processor.msParam);
    EXPECT_EQ (editor->getParameterForButton (editor->autoReleaseButton), processor.autoReleaseParam);

    // The first name match decides, even when it is of the other kind.
    juce::TextButton knobName ("Threshold");
    // The first match for "Threshold" is a float parameter, so the button lookup gives nullptr.
    EXPECT_EQ (editor->getParameterForButton (&knobName), nullptr);
    EXPECT_EQ (editor->getParameterForButton (&editor->aboutButton), nullptr);
}

//==============================================================================
TEST_F (BindingFixture, AutomationShowsOnTheNextTickWithoutBeingWrittenBack)
{
    struct Case { juce::AudioParameterFloat* TarnwickAudioProcessor::* parameter; juce::Slider* Editor::* knob;
                  float value; int readout; double shown; };

    // Each case gives the normalised value and the readout expected in display units; for example,
    // release 0.5 gives 0.5*1500 = 750.
    const Case cases[] =
    {
        { &TarnwickAudioProcessor::hpfParam,       &Editor::hpfSlider,       0.25f, 0,  5000.0 },
        { &TarnwickAudioProcessor::lpfParam,       &Editor::lpfSlider,       0.5f,  1,  10000.0 },
        { &TarnwickAudioProcessor::chLinkParam,    &Editor::chLinkSlider,    0.25f, 2,  25.0 },
        { &TarnwickAudioProcessor::peakRmsParam,   &Editor::peakRmsSlider,   1.0f,  3,  100.0 },
        { &TarnwickAudioProcessor::thresholdParam, &Editor::thresholdSlider, 0.5f,  4,  -25.0 },
        { &TarnwickAudioProcessor::ratioParam,     &Editor::ratioSlider,     0.0f,  5,  0.5 },
        { &TarnwickAudioProcessor::ratioParam,     &Editor::ratioSlider,     1.0f,  5,  20.0 },
        { &TarnwickAudioProcessor::kneeParam,      &Editor::kneeSlider,      1.0f,  6,  45.0 },
        { &TarnwickAudioProcessor::attackParam,    &Editor::attackSlider,    0.5f,  7,  25.0 },
        { &TarnwickAudioProcessor::releaseParam,   &Editor::releaseSlider,   0.5f,  8,  750.0 },
        { &TarnwickAudioProcessor::inputParam,     &Editor::inputSlider,     0.5f,  9,  0.0 },
        { &TarnwickAudioProcessor::outputParam,    &Editor::outputSlider,    0.0f,  10, -20.0 },
        { &TarnwickAudioProcessor::dryWetParam,    &Editor::dryWetSlider,    0.5f,  11, 50.0 },
    };

    for (const auto& c : cases)
    {
        auto* parameter = processor.*(c.parameter);
        SCOPED_TRACE (parameter->getName (100) + " = " + juce::String (c.value));

        automate (parameter, c.value);
        editor->timerCallback();

        // The knob shows the raw parameter value, and the timer's update writes nothing back.
        EXPECT_DOUBLE_EQ ((editor.get()->*c.knob)->getValue(), (double) c.value);
        EXPECT_NEAR (editor->displayValues[c.readout], c.shown, 1e-9);
        EXPECT_TRUE (host.changes.empty());
        EXPECT_TRUE (host.events.empty());
    }

    // The default threshold is shown through its float value, not the decimal.
    automate (processor.thresholdParam, 0.879f);
    // 0.879 is not exact as a float, so the expected value is computed from the stored float.
    editor->timerCallback();
    EXPECT_DOUBLE_EQ (editor->displayValues[4], (double) processor.thresholdParam->get() * 50.0 - 50.0);
}

TEST_F (BindingFixture, HoldReadoutsAreCopiedFromTheProcessor)
{
    processor.inputPeakHoldDb.store (-3.5);
    processor.outputPeakHoldDb.store (-99.9);
    processor.gainReductionHoldDb.store (7.25);

    editor->timerCallback();

    // The hold values pass through unchanged, with no scaling.
    EXPECT_EQ (editor->displayValues[12], -3.5);
    EXPECT_EQ (editor->displayValues[13], -99.9);
    EXPECT_EQ (editor->displayValues[14], 7.25);
}

TEST_F (BindingFixture, SwitchesAndPointerFollowTheirParameters)
{
    struct Case { bool enable, sideChain, ms, autoRelease, limit; };

    // Mixed patterns plus all off and all on, so each switch is checked in both states against the
    // others.
    for (const auto& c : { Case { false, true, false, true, false }, Case { true, false, true, false, true },
                           Case { false, false, false, false, false }, Case { true, true, true, true, true } })
    {
        automate (processor.enableParam, c.enable ? 1.0f : 0.0f);
        automate (processor.sideChainParam, c.sideChain ? 1.0f : 0.0f);
        automate (processor.msParam, c.ms ? 1.0f : 0.0f);
        automate (processor.autoReleaseParam, c.autoRelease ? 1.0f : 0.0f);
        automate (processor.limitParam, c.limit ? 1.0f : 0.0f);

        editor->timerCallback();

        EXPECT_EQ (editor->enableButton->getToggleState(), c.enable);
        EXPECT_EQ (editor->rotaryLookAndFeel->enabled, c.enable);
        EXPECT_EQ (editor->sideChainButton->getToggleState(), c.sideChain);
        EXPECT_EQ (editor->msButton->getToggleState(), c.ms);
        EXPECT_EQ (editor->autoReleaseButton->getToggleState(), c.autoRelease);
        EXPECT_EQ (editor->limitButton->getToggleState(), c.limit);
        EXPECT_TRUE (host.changes.empty());
    }
}

TEST_F (BindingFixture, TheRunningTimerPicksUpAutomation)
{
    // Relies on the running 50 ms timer instead of a direct call. 0.75*40-20 = 10 is awaited for
    // up to two seconds.
    automate (processor.outputParam, 0.75f);

    const auto deadline = juce::Time::getMillisecondCounter() + 2000;

    while (std::abs (editor->displayValues[10] - 10.0) > 1e-4 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_NEAR (editor->displayValues[10], 10.0, 1e-4);
    EXPECT_DOUBLE_EQ (editor->outputSlider->getValue(), 0.75);
    EXPECT_TRUE (host.changes.empty());
}

TEST_F (BindingFixture, BadgeChangesOnlyWhileTheWindowShows)
{
    processor.updateAvailable.store (true);

    editor->timerCallback();
    // The editor is not on the desktop yet, so isShowing() is false and the badge stays hidden.
    EXPECT_FALSE (editor->notificationButton.isVisible());   // not on screen yet

    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    ASSERT_TRUE (editor->isShowing());

    editor->timerCallback();
    EXPECT_TRUE (editor->notificationButton.isVisible());

    editor->setVisible (false);
    processor.updateAvailable.store (false);
    editor->timerCallback();
    // While hidden, the cleared flag is ignored and the badge stays visible.
    EXPECT_TRUE (editor->notificationButton.isVisible());    // kept while hidden

    editor->setVisible (true);
    editor->timerCallback();
    // Once shown again, the next tick hides the badge.
    EXPECT_FALSE (editor->notificationButton.isVisible());

    editor->removeFromDesktop();
}
