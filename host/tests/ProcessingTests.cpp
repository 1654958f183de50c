/*
 * Checks the processed sound of the built plug-in as a host hears it. Compression happens at
 * default settings and at several sample rates. Enable off passes audio bit for bit, even
 * subnormals. Results are independent of block slicing and of other instances. Single precision
 * equals the double-precision result rounded. Parameters, the side-chain switch and out-of-order
 * filter settings reach the sound or the saved state. The helpers `record` and `recordPrepared`
 * feed the drum pattern block by block and keep the main channels before and after processing, and
 * `bitIdentical` compares buffers by their raw bytes. The `prepareToPlay` → blocks →
 * `releaseResources` order appears in every test that processes directly.
 */
#include "host/tests/HostTestFixture.h"
#include "testsupport/EdgeSamples.h"

using namespace HostTests;

namespace
{
    // Feeds the drum pattern block by block and keeps what went in and what came out.
    template <typename Sample>
    struct Recording
    {
        juce::AudioBuffer<Sample> input, output;
    };

    // The plug-in must already be prepared. The block has room for every channel of every bus,
    // four for stereo with a stereo side chain, but only the main input channels get drums, so the
    // side chain stays silent.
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
            // The drum signal keeps its position between calls, so the blocks join into one
            // continuous pattern.
            signal.render (block, 0, mainIn, blockSize);

            // Processing is in place, so the input has to be copied out before processBlock
            // overwrites the block.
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
        // Set before prepareToPlay, so the plug-in is prepared for the precision it will get.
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
        // memcmp compares bits: -0.0 and +0.0 differ, and a NaN with the same bits counts as
        // equal.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (Sample) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    // 96000 / 512 = 187.5, truncated to 187 blocks, or 95744 samples, slightly under two seconds
    // at 48 kHz.
    constexpr int twoSeconds = (int) (2 * sampleRate) / blockSize;
}

//==============================================================================
class Precision : public ::testing::TestWithParam<bool> {};

TEST_P (Precision, DefaultSettingsCompressLoudDrums)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    TarnwickHost::RunOptions options;
    // true runs the host in double precision, false in single.
    options.doublePrecision = GetParam();
    const auto result = TarnwickHost::runDrumSignal (*plugin, options);

    EXPECT_EQ (plugin->isUsingDoublePrecision(), GetParam());
    EXPECT_GT (result.inputPeak, 0.8);
    EXPECT_GT (result.outputPeak, 0.2);
    // The hits peak about 5 dB over the default threshold; the fast transients get
    // through the 0.5 ms attack in part, the bodies of the hits are held down.
    EXPECT_LT (TarnwickHost::toDecibels (result.outputPeak), TarnwickHost::toDecibels (result.inputPeak) - 0.3);
    // The loudest block must lose more than 1 dB of gain.
    EXPECT_GT (TarnwickHost::toDecibels (result.largestBlockReduction), 1.0);
}

TEST_P (Precision, EnableOffPassesAudioBitExactly)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "Enable", 0.0f));

    // The sample type is a template argument, so the two precisions need separate branches.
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

TEST (Processing, EnableOffReturnsSubnormalFloatsBitForBit)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "Enable", 0.0f));
    plugin->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (4, blockSize);
    // Channels 0 and 1 get a mix of subnormal, zero and normal floats. Any flush-to-zero or added
    // denormal guard in the pass-through path would change their bits.
    EdgeSamples::fillWithSubnormalsZerosAndNormals (block);
    block.clear (2, 0, blockSize);   // the side chain
    block.clear (3, 0, blockSize);
    // Copied before processing because the block is processed in place. The comparison includes
    // the cleared side-chain channels, so they must come back as zeros.
    const juce::AudioBuffer<float> in (block);

    TarnwickHost::processBlock (*plugin, block);
    plugin->releaseResources();

    EXPECT_TRUE (bitIdentical (block, in));
}

INSTANTIATE_TEST_SUITE_P (Host, Precision, ::testing::Values (false, true),
                          [] (const ::testing::TestParamInfo<bool>& p) { return p.param ? "Double" : "Single"; });

class SampleRates : public ::testing::TestWithParam<double> {};

TEST_P (SampleRates, DefaultSettingsCompressLoudDrums)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    TarnwickHost::RunOptions options;
    options.sampleRate = GetParam();
    const auto result = TarnwickHost::runDrumSignal (*plugin, options);

    EXPECT_GT (result.outputPeak, 0.2);
    EXPECT_LT (TarnwickHost::toDecibels (result.outputPeak), TarnwickHost::toDecibels (result.inputPeak) - 0.3);
    EXPECT_GT (TarnwickHost::toDecibels (result.largestBlockReduction), 1.0);
}

// Named, for example, "44100Hz", from the truncated rate.
INSTANTIATE_TEST_SUITE_P (Host, SampleRates, ::testing::Values (44100.0, 96000.0, 192000.0),
                          [] (const ::testing::TestParamInfo<double>& p) { return std::to_string ((int) p.param) + "Hz"; });

TEST (Processing, HowTheHostSlicesBlocksDoesNotChangeTheSound)
{
    auto regular = loadPlugin();
    auto sliced = loadPlugin();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (sliced, nullptr);

    // The reference uses the standard 512-sample blocks throughout.
    const auto reference = recordPrepared<float> (*regular, twoSeconds);
    const auto total = reference.output.getNumSamples();

    sliced->prepareToPlay (sampleRate, blockSize);
    TarnwickHost::DrumSignal signal (sampleRate);
    juce::AudioBuffer<float> output (2, total);
    // Cycled in order, 1019 samples per round. The final slice is cut to what remains of the 95744
    // samples, so the total matches the reference exactly.
    const int sizes[] = { 1, 7, 64, 333, blockSize, 100, 2 };
    size_t next = 0;

    for (int position = 0; position < total;)
    {
        const auto n = juce::jmin (sizes[next++ % std::size (sizes)], total - position);
        // Four channels, as the layout has a stereo side chain; only the main pair carries drums.
        juce::AudioBuffer<float> block (4, n);
        block.clear();
        signal.render (block, 0, 2, n);
        TarnwickHost::processBlock (*sliced, block);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, position, block, ch, 0, n);

        position += n;
    }

    sliced->releaseResources();
    EXPECT_TRUE (bitIdentical (output, reference.output));
}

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
    // makeCopyOf converts each double sample to float, so equality requires the single-precision
    // path to produce exactly these rounded values.
    rounded.makeCopyOf (d.output);
    EXPECT_TRUE (bitIdentical (f.output, rounded));
    // Rules out a plug-in that passes audio through unchanged, which would not prove the output
    // was processed.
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
    // Copying a gives b buffers of the same size; only a.input is filled from here on.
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

        // Alternating calls on two instances within each block period would expose any state
        // shared between instances.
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

    // Processed alone after the interleaved run, with the same Ratio as the compressing instance.
    const auto reference = recordPrepared<float> (*alone, twoSeconds);

    EXPECT_TRUE (bitIdentical (a.input, a.output));
    EXPECT_TRUE (bitIdentical (b.output, reference.output));
    // Shows the compressing instance really changed the sound, so matching the reference is not
    // trivial.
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

    // The heavy settings must lower the output peak to below 70% of the default-settings peak.
    EXPECT_LT (strong.outputPeak, light.outputPeak * 0.7);
}

//==============================================================================
namespace
{
    // Peaks of the main input and output while the main bus and the side-chain bus
    // carry the drums at the given levels.
    struct SideChainRun
    {
        double inputPeak = 0.0, outputPeak = 0.0;
    };

    SideChainRun runWithSideChain (juce::AudioPluginInstance& plugin, float mainLevel, float sideChainLevel)
    {
        plugin.prepareToPlay (sampleRate, blockSize);

        // The two signals give the same pattern at different levels; mainLevel and sideChainLevel
        // scale the main and the key drums.
        TarnwickHost::DrumSignal main (sampleRate, mainLevel), sideChain (sampleRate, sideChainLevel);
        juce::AudioBuffer<float> block (4, blockSize);
        SideChainRun run;

        for (int b = 0; b < twoSeconds; ++b)
        {
            block.clear();
            main.render (block, 0, 2, blockSize);
            // The key goes into channels 2 and 3, the side-chain bus in the four-channel block.
            sideChain.render (block, 2, 2, blockSize);

            // The input peak is taken from the main channels before processing overwrites them;
            // the side chain is not measured.
            run.inputPeak = juce::jmax (run.inputPeak, (double) block.getMagnitude (0, 0, blockSize), (double) block.getMagnitude (1, 0, blockSize));
            TarnwickHost::processBlock (plugin, block);
            run.outputPeak = juce::jmax (run.outputPeak, (double) block.getMagnitude (0, 0, blockSize), (double) block.getMagnitude (1, 0, blockSize));
        }

        plugin.releaseResources();
        return run;
    }
}

TEST (Processing, SideChainBusDrivesTheDetectorWhenSwitchedOn)
{
    auto keyedByLoud = loadPlugin();
    auto keyedBySilence = loadPlugin();
    auto switchOff = loadPlugin();
    ASSERT_NE (keyedByLoud, nullptr);
    ASSERT_NE (keyedBySilence, nullptr);
    ASSERT_NE (switchOff, nullptr);

    // Threshold -25 dB at 20:1, so whatever the detector hears over it is held down hard.
    for (auto* plugin : { keyedByLoud.get(), keyedBySilence.get(), switchOff.get() })
    {
        ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "Threshold", 0.5f));
        ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "Ratio", 1.0f));
        ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "Side Chain", plugin == switchOff.get() ? 0.0f : 1.0f));
    }

    // Main drums about 30 dB down, keyed by loud drums: pushed down.
    const auto keyed = runWithSideChain (*keyedByLoud, 0.03f, 1.0f);
    EXPECT_LT (keyed.outputPeak, keyed.inputPeak * 0.5);

    // Loud main with a silent key: nothing to react to.
    const auto unkeyed = runWithSideChain (*keyedBySilence, 1.0f, 0.0f);
    // Within 0.1% of the input peak means no gain reduction at all.
    EXPECT_NEAR (unkeyed.outputPeak, unkeyed.inputPeak, unkeyed.inputPeak * 1.0e-3);

    // With the switch off the key is ignored and the quiet main stays under the threshold.
    const auto ignored = runWithSideChain (*switchOff, 0.03f, 1.0f);
    // Same signals as the keyed run; only the switch differs, so any reduction here would come
    // from the key.
    EXPECT_NEAR (ignored.outputPeak, ignored.inputPeak, ignored.inputPeak * 1.0e-3);
}

TEST (Processing, FilterFrequenciesOutOfOrderAreSwappedByTheProcessor)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // HPF set above LPF, which the processor is expected to put back in order.
    ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "HPF", 0.6f));
    ASSERT_TRUE (TarnwickHost::setParameter (*plugin, "LPF", 0.4f));

    TarnwickHost::RunOptions options;
    // 0.05 s is 2400 samples at 48 kHz, enough for the processor to see the parameters once.
    options.seconds = 0.05;
    TarnwickHost::runDrumSignal (*plugin, options);

    // JUCE 7's host passes the plug-in's own parameter changes from the audio thread
    // on to the edit controller only, so the swap is read from the saved settings.
    TarnwickHost::BankChunk bank;
    // The component state is parsed as a bank chunk, whose data holds the plug-in's settings as
    // binary XML.
    ASSERT_TRUE (TarnwickHost::readBankChunk (TarnwickHost::componentState (*plugin), bank));
    const auto settings = juce::AudioProcessor::getXmlFromBinary (bank.chunk.getData(), (int) bank.chunk.getSize());
    ASSERT_NE (settings, nullptr);

    // The stored values must be swapped: HPF now 0.4 and LPF now 0.6.
    EXPECT_NEAR (settings->getDoubleAttribute ("dbHPF"), 0.4, 1.0e-6);
    EXPECT_NEAR (settings->getDoubleAttribute ("dbLPF"), 0.6, 1.0e-6);
}
