#include "host/tests/HostTestFixture.h"

using namespace HostTests;

namespace
{
    // Feeds the drum pattern block by block and keeps what went in and what came out.
    template <typename Sample>
    struct Recording
    {
        juce::AudioBuffer<Sample> input, output;
    };

    template <typename Sample>
    Recording<Sample> record (juce::AudioPluginInstance& plugin, int numBlocks)
    {
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        const auto mainIn = plugin.getMainBusNumInputChannels();
        const auto mainOut = plugin.getMainBusNumOutputChannels();

        Recording<Sample> r;
        r.input.setSize (mainIn, numBlocks * blockSize);
        r.output.setSize (mainOut, numBlocks * blockSize);

        TarnwickHost::DrumSignal signal (sampleRate);
        juce::AudioBuffer<Sample> block (channels, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            block.clear();
            signal.render (block, 0, mainIn, blockSize);

            for (int ch = 0; ch < mainIn; ++ch)
                r.input.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);

            TarnwickHost::processBlock (plugin, block);

            for (int ch = 0; ch < mainOut; ++ch)
                r.output.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }

        return r;
    }

    template <typename Sample>
    Recording<Sample> recordPrepared (juce::AudioPluginInstance& plugin, int numBlocks)
    {
        plugin.setProcessingPrecision (std::is_same<Sample, double>::value ? juce::AudioProcessor::doublePrecision
                                                                             : juce::AudioProcessor::singlePrecision);
        plugin.prepareToPlay (sampleRate, blockSize);
        auto r = record<Sample> (plugin, numBlocks);
        plugin.releaseResources();
        return r;
    }

    template <typename Sample>
    bool bitIdentical (const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (Sample) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    constexpr int twoSeconds = (int) (2 * sampleRate) / blockSize;
}

//==============================================================================
class Precision : public ::testing::TestWithParam<bool> {};

TEST_P (Precision, DefaultSettingsCompressLoudDrums)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    TarnwickHost::RunOptions options;
    options.doublePrecision = GetParam();
    const auto result = TarnwickHost::runDrumSignal (*plugin, options);

    EXPECT_EQ (plugin->isUsingDoublePrecision(), GetParam());
    EXPECT_GT (result.inputPeak, 0.8);
    EXPECT_GT (result.outputPeak, 0.2);
    // The peaks lie about 5 dB over the default threshold at about 4:1.
    EXPECT_LT (TarnwickHost::toDecibels (result.outputPeak), TarnwickHost::toDecibels (result.inputPeak) - 1.0);
    EXPECT_GT (TarnwickHost::toDecibels (result.largestBlockReduction), 1.0);
}

TEST_P (Precision, EnableOffPassesAudioBitExactly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "Enable", 0.0f));

    if (GetParam())
    {
        const auto r = recordPrepared<double> (*plugin, twoSeconds);
        EXPECT_TRUE (bitIdentical (r.input, r.output));
    }
    else
    {
        const auto r = recordPrepared<float> (*plugin, twoSeconds);
        EXPECT_TRUE (bitIdentical (r.input, r.output));
    }
}

INSTANTIATE_TEST_SUITE_P (Host, Precision, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& p) { return p.param ? "Double" : "Single"; });

TEST (Processing, SinglePrecisionGivesTheDoubleResultRounded)
{
    // The processor works in double precision either way, so a single-precision
    // host hears the double-precision result rounded to float.
    auto single = loadPlugin();
    auto dbl = loadPlugin();
    ASSERT_NE (single, nullptr);
    ASSERT_NE (dbl, nullptr);

    const auto f = recordPrepared<float> (*single, twoSeconds);
    const auto d = recordPrepared<double> (*dbl, twoSeconds);

    juce::AudioBuffer<float> rounded;
    rounded.makeCopyOf (d.output);
    EXPECT_TRUE (bitIdentical (f.output, rounded));
    EXPECT_FALSE (bitIdentical (f.output, f.input));
}

TEST (Processing, InstancesSideBySideKeepTheirOwnState)
{
    // One instance bypassed, one compressing, blocks interleaved: each must behave
    // exactly as it does alone.
    auto bypassed = loadPlugin();
    auto compressing = loadPlugin();
    auto alone = loadPlugin();
    ASSERT_NE (bypassed, nullptr);
    ASSERT_NE (compressing, nullptr);
    ASSERT_NE (alone, nullptr);

    ASSERT_TRUE (TarnwickHost::setParameter (*bypassed, "Enable", 0.0f));
    ASSERT_TRUE (TarnwickHost::setParameter (*compressing, "Ratio", 0.8f));
    ASSERT_TRUE (TarnwickHost::setParameter (*alone, "Ratio", 0.8f));

    bypassed->prepareToPlay (sampleRate, blockSize);
    compressing->prepareToPlay (sampleRate, blockSize);

    Recording<float> a, b;
    a.input.setSize (2, twoSeconds * blockSize);
    a.output.setSize (2, twoSeconds * blockSize);
    b = a;

    TarnwickHost::DrumSignal signalA (sampleRate), signalB (sampleRate);
    juce::AudioBuffer<float> blockA (4, blockSize), blockB (4, blockSize);

    for (int i = 0; i < twoSeconds; ++i)
    {
        for (auto* job : { &blockA, &blockB })
        {
            job->clear();
            (job == &blockA ? signalA : signalB).render (*job, 0, 2, blockSize);
        }

        for (int ch = 0; ch < 2; ++ch)
            a.input.copyFrom (ch, i * blockSize, blockA, ch, 0, blockSize);

        TarnwickHost::processBlock (*bypassed, blockA);
        TarnwickHost::processBlock (*compressing, blockB);

        for (int ch = 0; ch < 2; ++ch)
        {
            a.output.copyFrom (ch, i * blockSize, blockA, ch, 0, blockSize);
            b.output.copyFrom (ch, i * blockSize, blockB, ch, 0, blockSize);
        }
    }

    bypassed->releaseResources();
    compressing->releaseResources();

    const auto reference = recordPrepared<float> (*alone, twoSeconds);

    EXPECT_TRUE (bitIdentical (a.input, a.output));
    EXPECT_TRUE (bitIdentical (b.output, reference.output));
    EXPECT_FALSE (bitIdentical (b.output, a.output));
}

TEST (Processing, ParametersFromTheHostReachTheSound)
{
    // More ratio, lower threshold: more reduction than the defaults give.
    auto defaults = loadPlugin();
    auto heavy = loadPlugin();
    ASSERT_NE (defaults, nullptr);
    ASSERT_NE (heavy, nullptr);

    ASSERT_TRUE (TarnwickHost::setParameter (*heavy, "Threshold", 0.5f));
    ASSERT_TRUE (TarnwickHost::setParameter (*heavy, "Ratio", 1.0f));

    const auto light = TarnwickHost::runDrumSignal (*defaults, {});
    const auto strong = TarnwickHost::runDrumSignal (*heavy, {});

    EXPECT_LT (strong.outputPeak, light.outputPeak * 0.7);
}
