#include "host/tests/StateTestSupport.h"
#include "testsupport/DamagedStateBlobs.h"

#include <random>

using namespace HostTests;
using TarnwickHost::StateStream;

namespace
{
    // A component state that the plug-in wrote with every parameter off its default
    // and the bypass on, and the parts it is made of.
    struct WrittenState
    {
        juce::MemoryBlock state, blob, privateData, defaultState;
    };

    const WrittenState& written()
    {
        static const auto result = []
        {
            WrittenState w;
            auto plugin = loadPlugin();

            if (plugin != nullptr)
            {
                w.defaultState = TarnwickHost::componentState (*plugin);
                setParameters (*plugin, offDefaultValues());
                plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
                processOneBlock (*plugin);
                w.state = TarnwickHost::componentState (*plugin);
                w.blob = processorBlob (w.state);
                w.privateData = privateDataWithBypass (true);
            }

            return w;
        }();

        return result;
    }

    juce::MemoryBlock withBigEndian32 (juce::MemoryBlock bytes, size_t offset, juce::uint32 value)
    {
        const auto bigEndian = juce::ByteOrder::swapIfLittleEndian (value);
        bytes.copyFrom (&bigEndian, (int) offset, 4);
        return bytes;
    }

    juce::MemoryBlock withLittleEndian32 (juce::MemoryBlock bytes, size_t offset, juce::uint32 value)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
        bytes.copyFrom (&littleEndian, (int) offset, 4);
        return bytes;
    }

    juce::MemoryBlock withLittleEndian64 (juce::MemoryBlock bytes, size_t offset, juce::uint64 value)
    {
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
        bytes.copyFrom (&littleEndian, (int) offset, 8);
        return bytes;
    }

    juce::MemoryBlock fromHex (const std::string& hex)
    {
        const auto bytes = DamagedStateBlobs::fromHex (hex);
        return { bytes.data(), bytes.size() };
    }

    // Private data whose root claims more children than any byte count could hold.
    juce::MemoryBlock privateDataWithHugeChildCount()
    {
        auto bytes = privateDataWithBypass (true);
        bytes.setSize (bytes.getSize() - 1);    // the child count of 0
        juce::MemoryOutputStream out (bytes, true);
        out.writeCompressedInt (0x7fffffff);
        out.writeString ("child");
        return bytes;
    }

    // Private data whose root holds a chain of single children, far deeper than any
    // tree the wrapper writes.
    juce::MemoryBlock privateDataNestedDeeply (int levels)
    {
        auto bytes = privateDataWithBypass (true);
        bytes.setSize (bytes.getSize() - 1);
        juce::MemoryOutputStream out (bytes, true);

        for (int level = 0; level < levels; ++level)
        {
            out.writeCompressedInt (1);   // one child
            out.writeString ("a");
            out.writeCompressedInt (0);   // no properties
        }

        out.writeCompressedInt (0);
        return bytes;
    }

    struct DamagedState
    {
        juce::String what;
        juce::MemoryBlock bytes;
    };

    std::vector<DamagedState> damagedStates()
    {
        const auto& w = written();
        const auto size = w.state.getSize();
        std::vector<DamagedState> rows;

        for (size_t length = 1; length < size; ++length)
            rows.push_back ({ "cut to " + juce::String ((int) length) + " bytes", { w.state.getData(), length } });

        const auto presetImage = makePresetImage (w.state);
        const auto presetListOffset = (size_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (presetImage.getData()) + 40);
        const auto presetCompEntry = presetListOffset + 8;

        const DamagedState crafted[] =
        {
            { "VstW header length far beyond the data (found outside)",
              fromHex ("567374577ffffff000000001" + std::string (128, '0')) },
            { "tiny blob, then a private-data size far beyond the data (found outside)",
              fromHex ("56433221040000003c612f3e000000ffffffffff7f4a5543455072697661746544617461") },
            { "preset image with its chunk list far beyond the data (found outside)",
              fromHex ("56535433010000003030303030303030303030303030303030303030303030303030303030303030"
                       "f0ffff7f0000000000000000000000000000000000000000") },
            { "VstW header length beyond the data", withBigEndian32 (w.state, 4, (juce::uint32) size) },
            { "VstW header length that wraps a signed int", withBigEndian32 (w.state, 4, 0xfffffff8u) },
            { "bank chunk size negative", withBigEndian32 (w.state, chunkSizeOffset, 0xfffffff0u) },
            { "bank chunk size one beyond the data", withBigEndian32 (w.state, chunkSizeOffset, (juce::uint32) (size - chunkOffset + 1)) },
            { "preset image with an entry count far too large", withLittleEndian32 (presetImage, presetListOffset + 4, 0x7fffffffu) },
            { "preset image whose state entry runs beyond the data",
              withLittleEndian64 (presetImage, presetCompEntry + 12, (juce::uint64) presetImage.getSize()) },
            { "preset image whose state entry starts far beyond the data",
              withLittleEndian64 (presetImage, presetCompEntry + 4, 0x7ffffffffffffff0ull) },
            { "private-data size far too large", withLittleEndian64 (w.state, size - 23, 0x7fffffffffffff00ull) },
            { "private-data size one beyond the data", withLittleEndian64 (w.state, size - 23, (juce::uint64) (size - chunkOffset - 23 - 8 + 1)) },
            { "private data with a huge child count",
              makeComponentState (makeChunk (w.blob, privateDataWithHugeChildCount()), true) },
            { "private data nested 100000 levels deep",
              makeComponentState (makeChunk (w.blob, privateDataNestedDeeply (100000)), true) },
            { "private data with the bypass stored as text",
              makeComponentState (makeChunk (w.blob, privateDataWithBypass ("yes")), true) },
        };

        rows.insert (rows.end(), std::begin (crafted), std::end (crafted));
        return rows;
    }

    // Keeps the plug-in prepared and processes the drum pattern a block at a time.
    class BlockRunner
    {
    public:
        explicit BlockRunner (juce::AudioPluginInstance& pluginToRun)
            : plugin (pluginToRun),
              buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 256)
        {
            plugin.prepareToPlay (sampleRate, buffer.getNumSamples());
        }

        ~BlockRunner()   { plugin.releaseResources(); }

        bool processedBlockIsFinite()
        {
            buffer.clear();
            signal.render (buffer, 0, plugin.getMainBusNumInputChannels(), buffer.getNumSamples());
            TarnwickHost::processBlock (plugin, buffer);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        return false;

            return true;
        }

    private:
        juce::AudioPluginInstance& plugin;
        juce::AudioBuffer<float> buffer;
        TarnwickHost::DrumSignal signal { sampleRate };
    };

    const char* describe (StateStream stream)
    {
        switch (stream)
        {
            case StateStream::sized:          return "a stream that tells its size";
            case StateStream::sizedInPieces:  return "a stream that gives a few bytes per read";
            case StateStream::unsized:        break;
        }

        return "a stream that cannot tell its size";
    }
}

TEST (ComponentStateLoading, TheTestStatesAreBuiltAsThePlugInWritesThem)
{
    const auto& w = written();
    ASSERT_GT (w.state.getSize(), chunkOffset + w.blob.getSize());
    EXPECT_TRUE (bypassFlag (w.state));
    EXPECT_EQ (makeComponentState (makeChunk (w.blob, w.privateData), true), w.state);
}

// Every row once through each kind of host stream straight into IComponent::setState,
// and once through JUCE's host as a whole (component, then controller).
TEST (ComponentStateLoading, DamagedStatesChangeNothingAndTheAudioGoesOn)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto stateBefore = TarnwickHost::componentState (*plugin);
    const auto parametersBefore = hostParameterValues (*plugin);
    const auto bypassBefore = plugin->getBypassParameter()->getValue();
    ASSERT_NE (processorBlob (stateBefore), written().blob);
    ASSERT_FALSE (bypassFlag (stateBefore));

    BlockRunner runner (*plugin);

    for (const auto& row : damagedStates())
    {
        SCOPED_TRACE (row.what.toStdString());

        for (auto stream : { StateStream::sized, StateStream::sizedInPieces, StateStream::unsized })
        {
            const auto loaded = TarnwickHost::setStateOfComponent (*plugin, row.bytes, stream);

            // Fewer than four bytes name no container: they go to the processor as a
            // blob of its own, which it refuses without telling.
            if (row.bytes.getSize() >= 4)
            {
                EXPECT_FALSE (loaded) << describe (stream);
            }

            ASSERT_EQ (TarnwickHost::componentState (*plugin), stateBefore) << describe (stream);
        }

        TarnwickHost::setComponentState (*plugin, row.bytes);
        ASSERT_EQ (hostParameterValues (*plugin), parametersBefore);
        ASSERT_EQ (plugin->getBypassParameter()->getValue(), bypassBefore);
        ASSERT_TRUE (runner.processedBlockIsFinite());
    }
}

TEST (ComponentStateLoading, StatesThatReadBeforeReadTheSame)
{
    const auto& w = written();
    const auto bypassOnly = privateDataWithBypass (true);
    juce::MemoryBlock withBytesBehindTheChunk (w.state);
    withBytesBehindTheChunk.append ("behind the chunk", 16);

    struct Row { const char* what; juce::MemoryBlock bytes; bool setsBypass; };
    const Row rows[] =
    {
        { "the plug-in's own state",                       w.state,                                               true },
        { "without the private-data trailer",              makeComponentState (w.blob, true), false },
        { "a bank without the VstW header",                makeBank (makeChunk (w.blob, bypassOnly)),             true },
        { "a bare chunk with the private-data trailer",    makeChunk (w.blob, bypassOnly),                       true },
        { "a bare blob",                                   w.blob,                                                false },
        { "a VST3 preset image around the state",          makePresetImage (w.state),                             true },
        { "bytes behind the bank's chunk",                 withBytesBehindTheChunk,                               true },
        { "the bypass stored as a number",
          makeComponentState (makeChunk (w.blob, privateDataWithBypass (1)), true),                         true },
        { "private data nested 60 levels deep",
          makeComponentState (makeChunk (w.blob, privateDataNestedDeeply (60)), true),             true },
    };

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Back to the default settings, bypass off, before each load. (JUCE's controller
    // puts the default Channel Link of 0.7 on the parameter's 0.001 grid when the state
    // reaches it, so the blob is not compared with the one the plug-in first wrote.)
    const auto restoreDefaults = [&]
    {
        TarnwickHost::setComponentState (*plugin, w.defaultState);
        const auto state = TarnwickHost::componentState (*plugin);
        ASSERT_NE (processorBlob (state), w.blob);
        ASSERT_FALSE (bypassFlag (state));
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        for (auto stream : { StateStream::sized, StateStream::sizedInPieces, StateStream::unsized })
        {
            restoreDefaults();
            EXPECT_TRUE (TarnwickHost::setStateOfComponent (*plugin, row.bytes, stream)) << describe (stream);

            const auto state = TarnwickHost::componentState (*plugin);
            EXPECT_EQ (processorBlob (state), w.blob) << describe (stream);
            EXPECT_EQ (bypassFlag (state), row.setsBypass) << describe (stream);
        }

        restoreDefaults();
        TarnwickHost::setComponentState (*plugin, row.bytes);
        const auto parameters = hostParameterValues (*plugin);

        for (size_t i = 0; i < offDefaultValues().size(); ++i)
            EXPECT_NEAR (parameters[i], offDefaultValues()[i], 1.0e-6) << parameterTable()[i].name;

        EXPECT_EQ (plugin->getBypassParameter()->getValue(), row.setsBypass ? 1.0f : 0.0f);
    }

}

namespace
{
    // One random change of a kind that damaged files show: flipped bits, overwritten
    // bytes, cut or extended data, spliced spans, and sizes or offsets replaced by
    // values at the edges.
    void mutate (std::string& bytes, std::mt19937& random)
    {
        const auto anyPosition = [&] { return bytes.empty() ? (size_t) 0 : (size_t) random() % bytes.size(); };
        const juce::uint64 edges[] = { 0, 1, 8, 0x7f, 0x80, 0xff, 0x7fffffff, 0x80000000, 0xffffffff,
                                       bytes.size(), bytes.size() - 1, bytes.size() + 1,
                                       0x7fffffffffffffffull, 0xffffffffffffffffull };
        // Where the states the plug-in writes keep sizes, offsets and counts: the VstW
        // header length, version and bypass, the bank's byte size and chunk size, a preset
        // image's chunk-list offset, the private-data size and the private data's child
        // count; and anywhere.
        const size_t fields[] = { 4, 8, 12, 20, chunkSizeOffset, 40, 44, bytes.size() - 23, bytes.size() - 24, anyPosition() };

        switch (random() % 7)
        {
            case 0:
                if (! bytes.empty())
                    bytes[anyPosition()] ^= (char) (1 << (random() % 8));
                break;

            case 1:
                if (! bytes.empty())
                    bytes[anyPosition()] = (char) random();
                break;

            case 2:
                bytes.resize (anyPosition());
                break;

            case 3:
                for (auto n = random() % 64; n > 0; --n)
                    bytes.push_back ((char) random());
                break;

            case 4:
            {
                const auto start = anyPosition();
                bytes.erase (start, (size_t) random() % 32);
                break;
            }

            case 5:
            {
                const auto from = anyPosition();
                const auto span = bytes.substr (from, (size_t) random() % 48);
                bytes.insert (anyPosition(), span);
                break;
            }

            default:
            {
                const auto field = fields[(size_t) random() % std::size (fields)];
                const auto width = random() % 2 == 0 ? (size_t) 4 : (size_t) 8;
                const auto value = edges[(size_t) random() % std::size (edges)];

                if (field > bytes.size() || width > bytes.size() - field)
                    break;

                for (size_t i = 0; i < width; ++i)
                {
                    const auto shift = random() % 2 == 0 ? 8 * i : 8 * (width - 1 - i);   // either byte order
                    bytes[field + i] = (char) (value >> shift);
                }

                break;
            }
        }
    }
}

// Whole component states (header, bank, blob and trailer), mutated from states that
// read, through the bundle. A refused state must leave the plug-in as it was.
TEST (ComponentStateLoading, MutatedStatesNeverCrashAndRefusedOnesChangeNothing)
{
    const auto& w = written();
    const auto bypassOnly = privateDataWithBypass (true);
    const juce::MemoryBlock seeds[] = {
        w.state, w.defaultState, makePresetImage (w.state), makeChunk (w.blob, bypassOnly),
        makeComponentState (makeChunk (w.blob, privateDataNestedDeeply (3)), false)
    };

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    BlockRunner runner (*plugin);

    std::mt19937 random (20261214);
    auto stateBefore = TarnwickHost::componentState (*plugin);
    constexpr int rounds = 30000;
    int refused = 0;

    for (int round = 0; round < rounds; ++round)
    {
        const auto& seed = seeds[(size_t) random() % std::size (seeds)];
        std::string bytes (static_cast<const char*> (seed.getData()), seed.getSize());

        for (auto changes = 1 + random() % 3; changes > 0; --changes)
            mutate (bytes, random);

        const auto stream = (StateStream) (random() % 3);
        const juce::MemoryBlock state (bytes.data(), bytes.size());
        if (! TarnwickHost::setStateOfComponent (*plugin, state, stream))
        {
            ++refused;
            ASSERT_EQ (TarnwickHost::componentState (*plugin), stateBefore) << "round " << round;
        }

        ASSERT_TRUE (runner.processedBlockIsFinite()) << "round " << round;

        // Taken after the block: the audio callback puts a High-pass above the Low-pass
        // below it.
        stateBefore = TarnwickHost::componentState (*plugin);
    }

    // The mutations reach both sides of the checks.
    EXPECT_GT (refused, rounds / 10);
    EXPECT_LT (refused, rounds - rounds / 10);
}
