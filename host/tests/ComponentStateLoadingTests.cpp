#include "host/tests/StateTestSupport.h"
#include "processor/MakerWebsite.h"
#include "processor/TarnwickAudioProcessor.h"
#include "testsupport/DamagedStateBlobs.h"
#include "testsupport/LoopbackHttpServer.h"

#include <random>

using namespace HostTests;
using TarnwickHost::StateStream;

namespace
{
    // Values on the parameters' 0.001 grid, each unlike the written state's (the
    // switches as their defaults): what an instance holds before a test loads a state
    // into it. HPF stays below LPF whichever of the two sets each comes from.
    const std::vector<float>& otherValues()
    {
        static const std::vector<float> values { 1.0f, 0.05f, 0.95f, 0.4f, 0.6f, 0.7f, 0.3f, 0.1f, 0.35f,
                                                 0.45f, 0.0f, 0.0f, 0.0f, 0.0f, 0.45f, 0.58f, 0.8f };
        return values;
    }

    // A component state that the plug-in wrote with every parameter off its default
    // and the bypass on, the parts it is made of, and one with the other values and
    // the bypass off.
    struct WrittenState
    {
        juce::MemoryBlock state, blob, privateData, defaultState, otherState, otherBlob;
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

                plugin->getBypassParameter()->setValueNotifyingHost (0.0f);

                for (size_t i = 0; i < otherValues().size(); ++i)
                    TarnwickHost::setParameter (*plugin, parameterTable()[i].name, otherValues()[i]);

                processOneBlock (*plugin);
                w.otherState = TarnwickHost::componentState (*plugin);
                w.otherBlob = processorBlob (w.otherState);
            }

            return w;
        }();

        return result;
    }

    // The plug-in's processor itself, in this process: what its own reader makes of a
    // blob handed to it directly, with no VST3 wrapper in between.
    class ReferenceProcessor
    {
    public:
        ReferenceProcessor()
        {
            // Its update check asks a loopback port that refuses at once.
            MakerWebsite::setAddressForTesting ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::findClosedPort()));
            processor = std::make_unique<TarnwickAudioProcessor>();
        }

        ~ReferenceProcessor()
        {
            processor.reset();
            MakerWebsite::setAddressForTesting ({});
        }

        // The processor's blob after it held the blob `before` and was handed the bytes.
        juce::MemoryBlock blobAfterLoading (const juce::MemoryBlock& before, const void* data, size_t size)
        {
            processor->setStateInformation (before.getData(), (int) before.getSize());
            processor->setStateInformation (data, (int) size);
            juce::MemoryBlock blob;
            processor->getStateInformation (blob);
            return blob;
        }

        // Its parameter values, as a host sees them.
        std::vector<float> values() const   { return hostParameterValues (*processor); }

    private:
        std::unique_ptr<TarnwickAudioProcessor> processor;
    };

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

    // Private data whose root claims more properties than follow its "Bypass".
    juce::MemoryBlock privateDataWithHugePropertyCount()
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (0x7fffffff);
        out.writeString ("Bypass");
        juce::var (true).writeToStream (out);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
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

    // What loading a damaged state must leave behind, as JUCE's own wrapper leaves it
    // or, where that one reads outside the bytes, nothing changed.
    enum class Outcome
    {
        refused,                // setState answers that it did not load; nothing changes
        blobIgnored,            // the processor got a blob it finds nothing in; nothing changes
        writtenValuesKept,      // the written state's values, with the bypass as it was
        writtenValuesAndBypass  // the written state's values and its bypass
    };

    struct DamagedState
    {
        juce::String what;
        juce::MemoryBlock bytes;
        Outcome outcome;
    };

    std::vector<DamagedState> damagedStates()
    {
        const auto& w = written();
        const auto size = w.state.getSize();
        const auto privateDataSizeOffset = size - trailerEndSize;
        const auto writtenPrivateDataSize = (juce::uint64) w.privateData.getSize();
        const auto markerOffset = size - trailerEndSize - writtenPrivateDataSize - privateDataMarkerSize;

        const auto presetImage = makePresetImage (w.state);
        const auto presetListOffset = HostTests::presetListOffset (presetImage);
        const auto presetCompEntry = presetListOffset + presetListHeaderSize;
        const auto presetEntryCount = (juce::uint32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (presetImage.getData(), presetListOffset + 4));

        juce::MemoryBlock identifierRightBehindTheBlob (w.blob);
        identifierRightBehindTheBlob.append ("JUCEPrivateData", 15);

        juce::MemoryBlock secondCompBeyondTheImage (withLittleEndian32 (presetImage, presetListOffset + 4, presetEntryCount + 1));
        {
            juce::MemoryOutputStream entry (secondCompBeyondTheImage, true);
            entry << "Comp";
            entry.writeInt64 (48);
            entry.writeInt64 ((juce::int64) presetImage.getSize());
        }

        using O = Outcome;

        std::vector<DamagedState> rows {
            // In front of the blob: nothing is read.
            { "VstW header length far beyond the data (found outside)",
              fromHex ("567374577ffffff000000001" + std::string (128, '0')), O::refused },
            { "preset image with its chunk list far beyond the data (found outside)",
              fromHex ("56535433010000003030303030303030303030303030303030303030303030303030303030303030"
                       "f0ffff7f0000000000000000000000000000000000000000"), O::refused },
            { "VstW header length beyond the data", withBigEndian32 (w.state, 4, (juce::uint32) size), O::refused },
            { "VstW header length that wraps a signed int", withBigEndian32 (w.state, 4, 0xfffffff8u), O::refused },
            { "bank chunk size negative", withBigEndian32 (w.state, chunkSizeOffset, 0xfffffff0u), O::refused },
            { "preset image whose state entry runs beyond the data",
              withLittleEndian64 (presetImage, presetCompEntry + 12, (juce::uint64) presetImage.getSize()), O::refused },
            { "preset image whose state entry starts far beyond the data",
              withLittleEndian64 (presetImage, presetCompEntry + 4, 0x7ffffffffffffff0ull), O::refused },
            { "preset image cut inside the state's entry", { presetImage.getData(), presetCompEntry + 12 }, O::refused },
            { "preset image whose state lost its VstW header length",
              withBigEndian32 (presetImage, 48 + 4, (juce::uint32) size), O::refused },

            // Behind a preset image's state: the list is walked up to the damage.
            { "preset image with an entry count one too large", withLittleEndian32 (presetImage, presetListOffset + 4, presetEntryCount + 1), O::writtenValuesAndBypass },
            { "preset image with an entry count 100 too large", withLittleEndian32 (presetImage, presetListOffset + 4, presetEntryCount + 100), O::writtenValuesAndBypass },
            { "preset image with an entry count far too large", withLittleEndian32 (presetImage, presetListOffset + 4, 0x7fffffffu), O::writtenValuesAndBypass },
            { "preset image with a second state entry beyond the data", secondCompBeyondTheImage, O::writtenValuesAndBypass },

            // Behind the blob: the blob is read; the bypass as JUCE finds it.
            { "tiny blob, then a private-data size far beyond the data (found outside)",
              fromHex ("56433221040000003c612f3e000000ffffffffff7f4a5543455072697661746544617461"), O::blobIgnored },
            { "private-data size far too large", withLittleEndian64 (w.state, privateDataSizeOffset, 0x7fffffffffffff00ull), O::writtenValuesKept },
            { "private-data size one beyond the data",
              withLittleEndian64 (w.state, privateDataSizeOffset, (juce::uint64) (size - chunkOffset - trailerEndSize + 1)), O::writtenValuesKept },
            { "private-data size that leaves no room for the marker",
              withLittleEndian64 (w.state, privateDataSizeOffset, (juce::uint64) (size - chunkOffset - trailerEndSize - privateDataMarkerSize + 1)), O::writtenValuesKept },
            { "private-data size that puts the trailer's start inside the blob",
              withLittleEndian64 (w.state, privateDataSizeOffset, writtenPrivateDataSize + 10), O::writtenValuesKept },
            { "private-data size that puts its start inside the marker",
              withLittleEndian64 (w.state, privateDataSizeOffset, writtenPrivateDataSize + 3), O::writtenValuesKept },
            { "private-data identifier right behind the blob",
              makeComponentState (identifierRightBehindTheBlob, true), O::writtenValuesKept },
            { "private data with the bypass stored as text",
              makeComponentState (makeChunk (w.blob, privateDataWithBypass ("yes")), true), O::writtenValuesKept },
            { "private data with a marker that is not zero", withLittleEndian32 (w.state, markerOffset + 2, 0x5a5a5a5au), O::writtenValuesAndBypass },
            { "private data with a huge property count behind the bypass",
              makeComponentState (makeChunk (w.blob, privateDataWithHugePropertyCount()), true), O::writtenValuesAndBypass },
            { "private data with a huge child count",
              makeComponentState (makeChunk (w.blob, privateDataWithHugeChildCount()), true), O::writtenValuesAndBypass },
            { "private data nested 100000 levels deep behind the bypass",
              makeComponentState (makeChunk (w.blob, privateDataNestedDeeply (100000)), true), O::writtenValuesAndBypass },
        };

        // A private-data size a few bytes short starts the tree inside its type name,
        // where JUCE still finds the bypass.
        for (juce::uint64 shortBy = 1; shortBy <= 14; ++shortBy)
            rows.push_back ({ "private-data size " + juce::String ((int) shortBy) + " too small",
                              withLittleEndian64 (w.state, privateDataSizeOffset, writtenPrivateDataSize - shortBy), O::writtenValuesAndBypass });

        // A preset image cut anywhere behind its state's entry.
        for (auto length = presetCompEntryEnd (presetImage); length < presetImage.getSize(); ++length)
            rows.push_back ({ "preset image cut to " + juce::String ((int) length) + " bytes",
                              { presetImage.getData(), length }, O::writtenValuesAndBypass });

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

    constexpr StateStream everyStream[] = { StateStream::sized, StateStream::sizedInPieces, StateStream::unsized };

    // What an instance that held the other values, bypass off, must hold after a load.
    struct Expected
    {
        bool answer;                    // what setState answers
        juce::MemoryBlock blob;         // the processor's blob
        std::vector<float> values;      // the same, as the host's parameter values
        bool bypass = false;
    };

    // An instance that is put back to the other values, bypass off, before each load.
    // Every load goes once through each kind of host stream straight into
    // IComponent::setState, and once through JUCE's host as a whole (component, then
    // controller).
    class LoadingInstance
    {
    public:
        LoadingInstance() : plugin (loadPlugin())
        {
            if (plugin != nullptr)
                runner = std::make_unique<BlockRunner> (*plugin);
        }

        bool isLoaded() const   { return plugin != nullptr; }

        void expectLoad (const juce::MemoryBlock& bytes, const Expected& expected)
        {
            const auto& w = written();

            for (auto stream : everyStream)
            {
                ASSERT_TRUE (TarnwickHost::setStateOfComponent (*plugin, w.otherState, StateStream::sized));
                const auto answer = TarnwickHost::setStateOfComponent (*plugin, bytes, stream);

                EXPECT_EQ (answer, expected.answer) << describe (stream);

                const auto state = TarnwickHost::componentState (*plugin);
                EXPECT_EQ (processorBlob (state), expected.blob) << describe (stream);
                EXPECT_EQ (bypassFlag (state), expected.bypass) << describe (stream);
            }

            TarnwickHost::setComponentState (*plugin, w.otherState);
            TarnwickHost::setComponentState (*plugin, bytes);
            const auto values = hostParameterValues (*plugin);
            ASSERT_GE (values.size(), expected.values.size());

            for (size_t i = 0; i < expected.values.size(); ++i)
                EXPECT_NEAR (values[i], expected.values[i], 1.0e-6) << "through JUCE's host: " << parameterTable()[i].name;

            EXPECT_EQ (plugin->getBypassParameter()->getValue(), expected.bypass ? 1.0f : 0.0f) << "through JUCE's host";
            EXPECT_TRUE (runner->processedBlockIsFinite());
        }

    private:
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<BlockRunner> runner;
    };
}

TEST (ComponentStateLoading, TheTestStatesAreBuiltAsThePlugInWritesThem)
{
    const auto& w = written();
    ASSERT_GT (w.state.getSize(), chunkOffset + w.blob.getSize());
    EXPECT_TRUE (bypassFlag (w.state));
    EXPECT_EQ (makeComponentState (makeChunk (w.blob, w.privateData), true), w.state);
}

TEST (ComponentStateLoading, TheLoadingInstanceStartsFromOtherValues)
{
    const auto& w = written();
    EXPECT_FALSE (bypassFlag (w.otherState));

    for (size_t i = 0; i < otherValues().size(); ++i)
        EXPECT_NE (otherValues()[i], offDefaultValues()[i]) << parameterTable()[i].name;

    ReferenceProcessor reference;
    EXPECT_EQ (reference.blobAfterLoading (w.otherBlob, w.blob.getData(), w.blob.getSize()), w.blob);
    EXPECT_EQ (reference.blobAfterLoading (w.blob, w.otherBlob.getData(), w.otherBlob.getSize()), w.otherBlob);
}

// A state cut short at every length, as a project file that was not written to the
// end: a cut in the headers changes nothing; a cut inside the blob does what the
// processor's own reader makes of the cut blob (JUCE's XML parser accepts some cut
// texts); a cut at or behind the blob's end keeps every setting, the bypass as it was.
TEST (ComponentStateLoading, EveryCutStateKeepsWhatItsBlobHolds)
{
    const auto& w = written();
    const auto blobEnd = chunkOffset + w.blob.getSize();
    ReferenceProcessor reference;
    LoadingInstance instance;
    ASSERT_TRUE (instance.isLoaded());

    for (size_t length = 1; length < w.state.getSize(); ++length)
    {
        SCOPED_TRACE ("cut to " + std::to_string (length) + " bytes");
        const juce::MemoryBlock cut (w.state.getData(), length);
        Expected expected {};

        if (length <= chunkOffset)
        {
            // Fewer than four bytes name no container: they go to the processor as a
            // blob of its own, which it finds nothing in.
            expected = { length < 4, w.otherBlob, otherValues() };
        }
        else if (length < blobEnd)
        {
            expected.answer = true;
            expected.blob = reference.blobAfterLoading (w.otherBlob, juce::addBytesToPointer (w.state.getData(), chunkOffset),
                                                        length - chunkOffset);
            expected.values = reference.values();
        }
        else
        {
            expected = { true, w.blob, offDefaultValues() };
        }

        instance.expectLoad (cut, expected);

        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST (ComponentStateLoading, DamageInFrontOfTheBlobChangesNothingAndDamageBehindItKeepsWhatJuceKeeps)
{
    const auto& w = written();
    LoadingInstance instance;
    ASSERT_TRUE (instance.isLoaded());

    for (const auto& row : damagedStates())
    {
        SCOPED_TRACE (row.what.toStdString());

        switch (row.outcome)
        {
            case Outcome::refused:           instance.expectLoad (row.bytes, { false, w.otherBlob, otherValues() }); break;
            case Outcome::blobIgnored:       instance.expectLoad (row.bytes, { true, w.otherBlob, otherValues() }); break;
            case Outcome::writtenValuesKept: instance.expectLoad (row.bytes, { true, w.blob, offDefaultValues() }); break;
            case Outcome::writtenValuesAndBypass: instance.expectLoad (row.bytes, { true, w.blob, offDefaultValues(), true }); break;
        }

        if (::testing::Test::HasFatalFailure())
            return;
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
        // JUCE reads a chunk size beyond the data as the bytes that are there.
        { "a bank chunk size one beyond the data",
          withBigEndian32 (w.state, chunkSizeOffset, (juce::uint32) (w.state.getSize() - chunkOffset + 1)),          true },
        { "a bank chunk size far beyond the data",         withBigEndian32 (w.state, chunkSizeOffset, 0x7fffffffu), true },
        { "the bypass stored as a number",
          makeComponentState (makeChunk (w.blob, privateDataWithBypass (1)), true),                         true },
        { "private data nested 60 levels deep",
          makeComponentState (makeChunk (w.blob, privateDataNestedDeeply (60)), true),             true },
    };

    LoadingInstance instance;
    ASSERT_TRUE (instance.isLoaded());

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        instance.expectLoad (row.bytes, { true, w.blob, offDefaultValues(), row.setsBypass });

        if (::testing::Test::HasFatalFailure())
            return;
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
        // image's chunk-list offset and entry count, the private-data size and the
        // private data's child count; and anywhere.
        const auto presetEntryCount = bytes.size() >= 48 && bytes.compare (0, 4, "VST3") == 0
                                        ? (size_t) juce::ByteOrder::littleEndianInt (bytes.data() + 40) + 4 : anyPosition();
        const size_t fields[] = { 4, 8, 12, 20, chunkSizeOffset, 40, 44, presetEntryCount,
                                  bytes.size() - trailerEndSize, bytes.size() - trailerEndSize - 1, anyPosition() };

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

// Whole component states (header, bank, blob and trailer) and preset images around
// them, mutated from states that read, through the bundle. A refused state must leave
// the plug-in as it was, and a state whose changes all lie behind its blob (in a
// preset image, behind its state's entry) must load the blob's values.
TEST (ComponentStateLoading, MutatedStatesNeverCrashAndRefusedOnesChangeNothing)
{
    const auto& w = written();
    const auto bypassOnly = privateDataWithBypass (true);
    const auto defaultBlob = processorBlob (w.defaultState);
    ReferenceProcessor reference;

    struct Seed
    {
        juce::MemoryBlock bytes;
        size_t intactEnd;               // a state whose bytes up to here are as written loads
                                        // its blob: the blob's end, or a preset image's end
                                        // of its state's entry
        juce::MemoryBlock loadedBlob;   // the processor's blob after loading it over the other values
    };

    const auto defaultLoaded = reference.blobAfterLoading (w.otherBlob, defaultBlob.getData(), defaultBlob.getSize());
    const auto image = makePresetImage (w.state), defaultImage = makePresetImage (w.defaultState);

    const Seed seeds[] = {
        { w.state, chunkOffset + w.blob.getSize(), w.blob },
        { w.defaultState, chunkOffset + defaultBlob.getSize(), defaultLoaded },
        { image, presetCompEntryEnd (image), w.blob },
        { defaultImage, presetCompEntryEnd (defaultImage), defaultLoaded },
        { makeChunk (w.blob, bypassOnly), w.blob.getSize(), w.blob },
        { makeComponentState (makeChunk (w.blob, privateDataNestedDeeply (3)), false), chunkOffset + w.blob.getSize(), w.blob },
    };

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    BlockRunner runner (*plugin);

    std::mt19937 random (20261214);
    auto stateBefore = TarnwickHost::componentState (*plugin);
    constexpr int rounds = 30000;
    int refused = 0, changedOnlyBehindTheBlob = 0;

    for (int round = 0; round < rounds; ++round)
    {
        const auto& seed = seeds[(size_t) random() % std::size (seeds)];
        std::string bytes (static_cast<const char*> (seed.bytes.getData()), seed.bytes.getSize());

        for (auto changes = 1 + random() % 3; changes > 0; --changes)
            mutate (bytes, random);

        const auto onlyBehindTheBlob = bytes.size() >= seed.intactEnd
                                    && std::memcmp (bytes.data(), seed.bytes.getData(), seed.intactEnd) == 0;

        // From other values, so that a load that misses the blob shows.
        if (onlyBehindTheBlob)
        {
            ++changedOnlyBehindTheBlob;
            ASSERT_TRUE (TarnwickHost::setStateOfComponent (*plugin, w.otherState, StateStream::sized));
            stateBefore = TarnwickHost::componentState (*plugin);
        }

        const auto stream = (StateStream) (random() % 3);
        const juce::MemoryBlock state (bytes.data(), bytes.size());
        const auto loaded = TarnwickHost::setStateOfComponent (*plugin, state, stream);

        if (! loaded)
        {
            ++refused;
            ASSERT_EQ (TarnwickHost::componentState (*plugin), stateBefore) << "round " << round;
        }

        if (onlyBehindTheBlob)
        {
            ASSERT_TRUE (loaded) << "round " << round << ": " << ::testing::PrintToString (state);
            ASSERT_EQ (processorBlob (*plugin), seed.loadedBlob) << "round " << round << ": " << ::testing::PrintToString (state);
        }

        ASSERT_TRUE (runner.processedBlockIsFinite()) << "round " << round;

        // Taken after the block: the audio callback puts a High-pass above the Low-pass
        // below it.
        stateBefore = TarnwickHost::componentState (*plugin);
    }

    // The mutations reach both sides of the checks, and behind the blob.
    EXPECT_GT (refused, rounds / 10);
    EXPECT_LT (refused, rounds - rounds / 10);
    EXPECT_GT (changedOnlyBehindTheBlob, rounds / 50);
}
