/*
 * Checks how the built bundle presents itself to a host: its factory description, its buses, which
 * channel layouts it accepts, and its seventeen parameters with their names, defaults, IDs and
 * host text. Each test loads a fresh instance through the fixture's `loadPlugin`. Layouts are
 * compared through `describe`, which turns a bus layout into one readable string, so a mismatch
 * prints both layouts. `Layouts` is a parameterised suite. Its cases cover mono and stereo main
 * buses with every side-chain option, plus refused unequal and multichannel layouts.
 */
#include "host/tests/HostTestFixture.h"

using namespace HostTests;
using juce::AudioChannelSet;

TEST (BundleIdentity, FactoryDescribesTheDynamicsEffect)
{
    juce::PluginDescription description;
    juce::String error;
    // Reads the description from the bundle's factory without creating an instance; the error text
    // is printed if this fails.
    ASSERT_TRUE (TarnwickHost::describeBundle (TarnwickHost::builtBundle(), description, error)) << error;

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Tarnwick");
    EXPECT_EQ (description.manufacturerName, "QUORVEL-AUDIO");
    EXPECT_EQ (description.version, "1.0.4");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_FALSE (description.isInstrument);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Tarnwick");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
    // Processing can be switched to double precision, which the Precision tests in the processing
    // suite rely on.
    EXPECT_TRUE (plugin->supportsDoublePrecisionProcessing());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (BundleIdentity, MissingBundleIsReportedNotLoaded)
{
    juce::String error;
    // A path that does not exist must give a null instance and a non-empty error, not an exception
    // or an empty message.
    auto plugin = TarnwickHost::loadBundle (juce::File ("/nonexistent/Tarnwick.vst3"), sampleRate, blockSize, error);
    EXPECT_EQ (plugin, nullptr);
    EXPECT_TRUE (error.isNotEmpty());
}

// Gives strings such as "in Stereo + off, out Stereo": main input and side chain joined by " + ",
// with disabled buses written as "off". Comparing these strings rather than layouts makes gtest
// print both sides readably.
static std::string describe (const juce::AudioProcessor::BusesLayout& layout)
{
    juce::StringArray ins, outs;

    for (const auto& set : layout.inputBuses)
        ins.add (set.isDisabled() ? "off" : set.getDescription());

    for (const auto& set : layout.outputBuses)
        outs.add (set.isDisabled() ? "off" : set.getDescription());

    return ("in " + ins.joinIntoString (" + ") + ", out " + outs.joinIntoString (" + ")).toStdString();
}

TEST (Buses, InputSideChainAndOutputAreStereo)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Two input buses (main and side chain) and one output bus. The name and layout checks below
    // index these buses directly.
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);

    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");

    // The default layout is stereo on all three buses.
    EXPECT_EQ (describe (plugin->getBusesLayout()),
               describe (TarnwickHost::makeLayout (AudioChannelSet::stereo(), AudioChannelSet::stereo(), AudioChannelSet::stereo())));
}

//==============================================================================
struct LayoutCase
{
    // Used as the instantiated test's name and, through PrintTo, in gtest's output.
    const char* label;
    AudioChannelSet mainIn, mainOut, sideChain;
    bool accepted;
};

// Found by gtest through argument-dependent lookup, so failures show the case label instead of the
// struct's raw bytes.
static void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.label; }

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (Layouts, AreAcceptedOnlyWithEqualMonoOrStereoMainBuses)
{
    const auto& c = GetParam();
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto before = plugin->getBusesLayout();
    const auto requested = TarnwickHost::makeLayout (c.mainIn, c.mainOut, c.sideChain);

    // applyLayout returns whether the plug-in took the layout, which must match the case's verdict
    // exactly.
    EXPECT_EQ (TarnwickHost::applyLayout (*plugin, requested), c.accepted);

    if (! c.accepted)
    {
        // Compared with the layout read before the request, so a partial change after a refusal
        // would show up here.
        EXPECT_EQ (describe (plugin->getBusesLayout()), describe (before)) << "a refused layout leaves the buses alone";
        return;
    }

    // An accepted layout also processes: the drums come out compressed and finite.
    const auto result = TarnwickHost::runDrumSignal (*plugin, {});
    EXPECT_GT (result.inputPeak, 0.5);
    EXPECT_GT (result.outputPeak, 0.1);
    // The output must peak at least about 0.9 dB below the input (20·log10 0.9 ≈ -0.92 dB),
    // proving gain reduction on this layout too.
    EXPECT_LT (result.outputPeak, result.inputPeak * 0.9);
}

// The accepted cases share one rule: main in and main out are equal and mono or stereo. The side
// chain may be mono, stereo or disabled. Every other case breaks that rule and must be refused.
INSTANTIATE_TEST_SUITE_P (
    HostRequests, Layouts,
    ::testing::Values (
        LayoutCase { "StereoWithStereoSideChain", AudioChannelSet::stereo(), AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        LayoutCase { "StereoWithMonoSideChain", AudioChannelSet::stereo(), AudioChannelSet::stereo(), AudioChannelSet::mono(), true },
        LayoutCase { "StereoWithoutSideChain", AudioChannelSet::stereo(), AudioChannelSet::stereo(), AudioChannelSet::disabled(), true },
        LayoutCase { "MonoWithStereoSideChain", AudioChannelSet::mono(), AudioChannelSet::mono(), AudioChannelSet::stereo(), true },
        LayoutCase { "MonoWithMonoSideChain", AudioChannelSet::mono(), AudioChannelSet::mono(), AudioChannelSet::mono(), true },
        LayoutCase { "MonoWithoutSideChain", AudioChannelSet::mono(), AudioChannelSet::mono(), AudioChannelSet::disabled(), true },
        LayoutCase { "MonoInStereoOut", AudioChannelSet::mono(), AudioChannelSet::stereo(), AudioChannelSet::stereo(), false },
        LayoutCase { "StereoInMonoOut", AudioChannelSet::stereo(), AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
        LayoutCase { "ThreeChannels", AudioChannelSet::createLCR(), AudioChannelSet::createLCR(), AudioChannelSet::stereo(), false },
        LayoutCase { "Quadraphonic", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), AudioChannelSet::stereo(), false },
        LayoutCase { "FivePointOne", AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), AudioChannelSet::disabled(), false },
        LayoutCase { "NoMainInput", AudioChannelSet::disabled(), AudioChannelSet::stereo(), AudioChannelSet::stereo(), false },
        LayoutCase { "StereoInSurroundOut", AudioChannelSet::stereo(), AudioChannelSet::create5point1(), AudioChannelSet::stereo(), false }),
    [] (const ::testing::TestParamInfo<LayoutCase>& p) { return std::string (p.param.label); });

//==============================================================================
TEST (Parameters, SeventeenInOrderWithNamesIdsAndDefaults)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // In host order, which must be the table's order.
    const auto& parameters = plugin->getParameters();
    const auto& table = parameterTable();

    // The VST3 wrapper adds its own bypass behind the plug-in's parameters.
    ASSERT_EQ ((size_t) parameters.size(), table.size() + 1);
    EXPECT_EQ (parameters.getLast(), plugin->getBypassParameter());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        auto* parameter = parameters[(int) i];
        SCOPED_TRACE (row.id);

        EXPECT_EQ (parameter->getName (1024), row.name);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), row.defaultValue);
        // A fresh instance must hold every default as its current value.
        EXPECT_FLOAT_EQ (parameter->getValue(), row.defaultValue);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getLabel(), "");

        // Hosts key automation by this number, derived from the parameter's ID.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (hosted, nullptr);
        // The ID is the parameter ID string's hashCode cast to unsigned and masked to 31 bits, so
        // it is never negative, then written in decimal.
        EXPECT_EQ (hosted->getParameterID(),
                   juce::String ((juce::uint32) juce::String (row.id).hashCode() & 0x7fffffffu));

        // Switches must report two steps, so hosts show them as on/off. Continuous parameters are
        // not checked for steps.
        if (row.isSwitch)
        {
            EXPECT_EQ (parameter->getNumSteps(), 2);
        }
    }
}

TEST (Parameters, HostTextShowsTwoDecimals)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    auto* threshold = TarnwickHost::findParameter (*plugin, "Threshold");
    ASSERT_NE (threshold, nullptr);
    // Threshold's default 0.879 rounds to "0.88".
    EXPECT_EQ (threshold->getCurrentValueAsText(), "0.88");

    auto* dryWet = TarnwickHost::findParameter (*plugin, "Dry/Wet");
    ASSERT_NE (dryWet, nullptr);
    // getText formats any normalised value, not only the current one.
    EXPECT_EQ (dryWet->getText (0.25f, 1024), "0.25");
}
