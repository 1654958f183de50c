/*
 * Checks the processor's fixed answers to a plugin host: its name, MIDI and precision flags, the
 * single unnamed program, the build-time identity macros the plugin wrappers read, its three
 * stereo buses and which layouts it accepts, and the seventeen parameters with their ranges,
 * defaults, text and the way assignment snaps and notifies. Each test builds fresh processors, so
 * no state carries from one test to the next; the last test builds two at once to show that
 * parameters and engines belong to each instance. Parameter writes go through
 * ParameterAssignment::assign, and host notifications are seen through the HostListener from the
 * support header.
 */
#include "ProcessorTestSupport.h"
#include "processor/ParameterAssignment.h"

using namespace ProcessorTest;

TEST (ProcessorIdentity, AnswersTheHostsQuestions)
{
    TarnwickAudioProcessor p;

    EXPECT_EQ (p.getName(), "Tarnwick");
    // A tail length of zero tells the host that output ends as soon as input does.
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.hasEditor());
    // A null bypass parameter means the processor registers none of its parameters as the bypass.
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    // There is exactly one program: selecting index 3 leaves the current program at 0, renaming is
    // ignored, and every index, in range or not, reports an empty name.
    EXPECT_EQ (p.getNumPrograms(), 1);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.changeProgramName (0, "Loud");
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_TRUE (p.getProgramName (5).isEmpty());
}

TEST (ProcessorIdentity, BuildGivesTheWrappersTheProductsIdentity)
{
    // These macros come from the build configuration rather than from the processor, so the test
    // pins the identity values that each wrapper format builds into the binary.
    EXPECT_STREQ (JucePlugin_Name, "Tarnwick");
    EXPECT_STREQ (JucePlugin_Desc, "Tarnwick");
    EXPECT_STREQ (JucePlugin_VersionString, "1.0.4");
    EXPECT_EQ (JucePlugin_VersionCode, 0x10004);
    EXPECT_STREQ (JucePlugin_Manufacturer, "QUORVEL-AUDIO");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 'Manu');
    EXPECT_EQ (JucePlugin_PluginCode, 'Cmkk');
    EXPECT_EQ (JucePlugin_VSTUniqueID, 'Cmkk');
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx|Dynamics");
    EXPECT_EQ (JucePlugin_AAXCategory, 2);   // the Dynamics bit
    EXPECT_EQ (JucePlugin_AAXDisableBypass, 0);
    EXPECT_EQ (JucePlugin_AAXDisableMultiMono, 0);
    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);
    EXPECT_EQ (JUCE_DISPLAY_SPLASH_SCREEN, 0);
}

TEST (ProcessorIdentity, DeclaresThreeStereoBusesAllActive)
{
    TarnwickAudioProcessor p;

    // The main input and the side chain are both input buses, which is why input channels total 4
    // while output channels total 2.
    ASSERT_EQ (p.getBusCount (true), 2);
    ASSERT_EQ (p.getBusCount (false), 1);

    // Bus order matters: the side chain is input index 1, after the main input at index 0.
    const struct { bool isInput; int index; const char* name; } buses[] =
        { { true, 0, "Input" }, { false, 0, "Output" }, { true, 1, "Sidechain" } };

    for (const auto& b : buses)
    {
        // The bus pointer is used without a null check; the bus counts asserted above guarantee
        // that these indices exist.
        auto* bus = p.getBus (b.isInput, b.index);
        EXPECT_EQ (bus->getName(), b.name);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo()) << b.name;
        EXPECT_TRUE (bus->isEnabled()) << b.name;
    }

    // With every bus stereo and enabled, the inputs give 2 + 2 channels and the output gives 2.
    EXPECT_EQ (p.getTotalNumInputChannels(), 4);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorIdentity, LayoutRule)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();
    const auto lcr = juce::AudioChannelSet::createLCR();

    // The cases trace the rule: main input and output must match and be mono or stereo, while the
    // side chain may be any set, including disabled. So mono on both sides passes with a stereo
    // side chain, LCR on both sides fails, mismatched mono and stereo fails, a disabled main bus
    // fails even when matched, and an empty layout fails.
    const struct { const char* what; juce::AudioProcessor::BusesLayout layout; bool accepted; } cases[] =
    {
        { "stereo, stereo side chain",  layout (stereo, stereo, stereo), true },
        { "stereo, mono side chain",    layout (stereo, stereo, mono),   true },
        { "stereo, no side chain",      layout (stereo, stereo, off),    true },
        { "stereo, 5.1 side chain",     layout (stereo, stereo, juce::AudioChannelSet::create5point1()), true },
        { "mono",                       layout (mono, mono, stereo),     true },
        { "mono in, stereo out",        layout (mono, stereo, stereo),   false },
        { "stereo in, mono out",        layout (stereo, mono, stereo),   false },
        { "three channels both ways",   layout (lcr, lcr, stereo),       false },
        { "disabled in, stereo out",    layout (off, stereo, stereo),    false },
        { "disabled both ways",         layout (off, off, stereo),       false },
        { "no buses at all",            {},                              false },
    };

    TarnwickAudioProcessor p;

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.accepted) << c.what;

    // A layout with only two buses and no side-chain entry at all is accepted, unlike the empty
    // layout above.
    juce::AudioProcessor::BusesLayout withoutSideChain;
    withoutSideChain.inputBuses.add (stereo);
    withoutSideChain.outputBuses.add (stereo);
    EXPECT_TRUE (p.isBusesLayoutSupported (withoutSideChain));
}

TEST (ProcessorParameters, SeventeenInOrderWithTheirDefaults)
{
    // The order of this table is the parameter index order the host sees; switch defaults are 0 or
    // 1, and knob defaults are normalised positions within 0 to 1.
    const struct { const char* id; const char* name; bool isSwitch; float defaultValue; } expected[] =
    {
        { "dbEnable",      "Enable",       true,  1.0f },
        { "dbHPF",         "HPF",          false, 0.0f },
        { "dbLPF",         "LPF",          false, 1.0f },
        { "dbCH_link",     "CH Link",      false, 0.7f },
        { "dbPeakRMS",     "Peak/RMS",     false, 0.205f },
        { "dbThreshold",   "Threshold",    false, 0.879f },
        { "dbRatio",       "Ratio",        false, 0.178f },
        { "dbKnee",        "Knee",         false, 0.0659f },
        { "dbAttack",      "Attack",       false, 0.01f },
        { "dbRelease",     "Release",      false, 0.067f },
        { "dbSideChain",   "Side Chain",   true,  0.0f },
        { "dbMS",          "M/S",          true,  0.0f },
        { "dbAutoRelease", "Auto Release", true,  0.0f },
        { "dbLimit",       "Limit",        true,  0.0f },
        { "dbInput",       "Input",        false, 0.5f },
        { "dbOutput",      "Output",       false, 0.5f },
        { "dbDryWet",      "Dry/Wet",      false, 1.0f },
    };

    TarnwickAudioProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 17);

    // Each public member pointer must be the very object at the same index in getParameters, so
    // code that uses the members and code that uses indices agree.
    const juce::AudioProcessorParameter* members[] =
    {
        p.enableParam, p.hpfParam, p.lpfParam, p.chLinkParam, p.peakRmsParam, p.thresholdParam,
        p.ratioParam, p.kneeParam, p.attackParam, p.releaseParam, p.sideChainParam, p.msParam,
        p.autoReleaseParam, p.limitParam, p.inputParam, p.outputParam, p.dryWetParam
    };

    for (int i = 0; i < 17; ++i)
    {
        const auto& e = expected[i];
        // Every parameter must be a RangedAudioParameter so that its ID and range can be read; the
        // assert ends the test before a null pointer could be used.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr) << e.id;

        EXPECT_EQ (param, members[i]) << e.id;
        EXPECT_EQ (param->getParameterIndex(), i);
        EXPECT_EQ (param->paramID, e.id);
        EXPECT_EQ (param->getVersionHint(), 0) << e.id;
        // Asking for up to 100 characters is enough that no name is shortened.
        EXPECT_EQ (param->getName (100), e.name) << e.id;
        EXPECT_TRUE (param->getLabel().isEmpty()) << e.id;
        EXPECT_TRUE (param->isAutomatable()) << e.id;
        EXPECT_FALSE (param->isMetaParameter()) << e.id;
        EXPECT_EQ (param->getCategory(), juce::AudioProcessorParameter::genericParameter) << e.id;

        if (e.isSwitch)
        {
            auto* sw = dynamic_cast<juce::AudioParameterBool*> (param);
            ASSERT_NE (sw, nullptr) << e.id;
            // A switch is stored as true exactly when its table default is at least 0.5, which
            // here is only Enable.
            EXPECT_EQ (sw->get(), e.defaultValue >= 0.5f) << e.id;
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (sw)->getDefaultValue(), e.defaultValue) << e.id;
        }
        else
        {
            auto* knob = dynamic_cast<juce::AudioParameterFloat*> (param);
            ASSERT_NE (knob, nullptr) << e.id;
            EXPECT_EQ (knob->get(), e.defaultValue) << e.id;   // the float nearest the decimal, unsnapped
            EXPECT_EQ (knob->range.start, 0.0f);
            EXPECT_EQ (knob->range.end, 1.0f);
            // Knobs span 0 to 1 linearly with an interval of 0.001; assign applies that interval,
            // but the defaults keep their unrounded values.
            EXPECT_EQ (knob->range.interval, 0.001f) << e.id;
            EXPECT_EQ (knob->range.skew, 1.0f);
            EXPECT_FALSE (knob->range.symmetricSkew);
        }
    }
}

TEST (ProcessorParameters, MeterMembersStartEmpty)
{
    TarnwickAudioProcessor p;

    // Decibel peak holds start at -99.9 and linear peak holds at 0; gain reduction starts at 0 dB,
    // which is a linear factor of 1.
    EXPECT_EQ (p.inputPeakHoldDb.load(), -99.9);
    EXPECT_EQ (p.outputPeakHoldDb.load(), -99.9);
    EXPECT_EQ (p.gainReductionHoldDb.load(), 0.0);
    EXPECT_EQ (p.inputPeakHold.load(), 0.0);
    EXPECT_EQ (p.outputPeakHold.load(), 0.0);
    EXPECT_EQ (p.gainReductionHold.load(), 1.0);

    // Every LED step counter starts at 0.
    for (auto* step : { &p.inputLedStepL, &p.inputLedStepR, &p.outputLedStepL, &p.outputLedStepR, &p.gainReductionLedStep })
        EXPECT_EQ (step->load(), 0);

    // threadStarted is already true right after construction, so building a processor starts its
    // worker; updateAvailable starts false.
    EXPECT_NE (p.engine, nullptr);
    EXPECT_FALSE (p.updateAvailable.load());
    EXPECT_TRUE (p.threadStarted.load());
}

TEST (ProcessorParameters, KnobsSnapToAThousandthAndShowTwoDecimals)
{
    TarnwickAudioProcessor p;

    // The default threshold of 0.879 is shown with two decimals, rounded to 0.88.
    EXPECT_EQ (p.thresholdParam->getCurrentValueAsText(), "0.88");

    // assign rounds to the nearest thousandth and clamps to 0 to 1: 0.1234 becomes 0.123, 0.1236
    // becomes 0.124, 0.9996 rounds up to 1.0, 2.0 clamps to 1.0 and -0.5 clamps to 0.0.
    const struct { float written, stored; } cases[] =
        { { 0.1234f, 0.123f }, { 0.1236f, 0.124f }, { 0.9996f, 1.0f }, { 2.0f, 1.0f }, { -0.5f, 0.0f } };

    for (const auto& c : cases)
    {
        ParameterAssignment::assign (*p.thresholdParam, c.written);
        EXPECT_FLOAT_EQ (p.thresholdParam->get(), c.stored) << c.written;
    }
}

TEST (ProcessorParameters, AssignmentNotifiesOnlyRealChanges)
{
    TarnwickAudioProcessor p;
    // The listener is attached before any assignment, so it records every notification that the
    // writes below send.
    HostListener host (p);

    // A write equal to the current value, or one ulp from it, sends no notification; Enable is
    // already true by default, so writing true is silent as well.
    const auto ratio = p.ratioParam->get();
    ParameterAssignment::assign (*p.ratioParam, std::nextafter (ratio, 1.0f));   // one ulp away: the same value
    ParameterAssignment::assign (*p.ratioParam, ratio);
    ParameterAssignment::assign (*p.enableParam, true);
    EXPECT_TRUE (host.changes.empty());

    // Each real change notifies once with its new normalised value, ratio at its own index and
    // then Enable at index 0 as 0.0; assign sends no gesture begin or end.
    ParameterAssignment::assign (*p.ratioParam, 0.5f);
    ParameterAssignment::assign (*p.enableParam, false);
    ASSERT_EQ (host.changes.size(), 2u);
    EXPECT_EQ (host.changes[0].index, p.ratioParam->getParameterIndex());
    EXPECT_FLOAT_EQ (host.changes[0].value, 0.5f);
    EXPECT_EQ (host.changes[1].index, 0);
    EXPECT_EQ (host.changes[1].value, 0.0f);
    EXPECT_EQ (host.gestures, 0);
}

TEST (ProcessorParameters, ApproximateEqualityMatchesTheNewerJuceRule)
{
    using ParameterAssignment::approximatelyEqual;

    // Values one ulp apart, or zero and the smallest normal float, count as equal; a gap of 0.001,
    // or 1e-6 from zero, does not; NaN never equals itself, and equal infinities match.
    EXPECT_TRUE (approximatelyEqual (0.5f, 0.5f));
    EXPECT_TRUE (approximatelyEqual (0.5f, std::nextafter (0.5f, 1.0f)));
    EXPECT_FALSE (approximatelyEqual (0.5f, 0.501f));
    EXPECT_TRUE (approximatelyEqual (0.0f, std::numeric_limits<float>::min()));
    EXPECT_FALSE (approximatelyEqual (0.0f, 1e-6f));
    EXPECT_FALSE (approximatelyEqual (std::nanf (""), std::nanf ("")));
    EXPECT_TRUE (approximatelyEqual (INFINITY, INFINITY));
    EXPECT_FALSE (approximatelyEqual (INFINITY, 1.0f));
}

TEST (ProcessorLifecycle, SeveralInstancesShareNothing)
{
    TarnwickAudioProcessor a, b;

    // Two processors own separate engines and separate parameter objects, so a write to one leaves
    // the other at its 0.178 default.
    EXPECT_NE (a.engine.get(), b.engine.get());
    EXPECT_NE (a.ratioParam, b.ratioParam);

    ParameterAssignment::assign (*a.ratioParam, 0.9f);
    EXPECT_FLOAT_EQ (b.ratioParam->get(), 0.178f);
}
