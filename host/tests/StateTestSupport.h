#pragma once

#include "host/tests/HostTestFixture.h"

namespace juce
{
    // Failures show the bytes.
    inline void PrintTo (const MemoryBlock& block, std::ostream* out)
    {
        *out << block.getSize() << " bytes: " << String::toHexString (block.getData(), (int) block.getSize(), 0);
    }
}

// What the saved-state tests share: the layout of the component state that the
// plug-in writes ('VstW' header, 'CcnK' bank, the processor's blob, the wrapper's
// private-data trailer), and ways to build such states around bytes of our choosing.
namespace HostTests
{
    constexpr size_t vstwHeaderSize = 16;   // tag, header length 8, version, bypass flag
    constexpr size_t bankHeaderSize = 160;
    constexpr size_t chunkOffset = vstwHeaderSize + bankHeaderSize;
    constexpr size_t chunkSizeOffset = vstwHeaderSize + 156;
    constexpr size_t privateDataMarkerSize = 8;     // zero bytes in front of the private data
    constexpr size_t trailerEndSize = 8 + 15;       // the private data's size, then "JUCEPrivateData"

    // One block lets the host's parameter changes reach the plug-in's processor.
    inline void processOneBlock (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                         blockSize);
        buffer.clear();
        TarnwickHost::processBlock (plugin, buffer);
        plugin.releaseResources();
    }

    // A value off every default, on the parameters' 0.001 grid, every switch flipped
    // (Enable off); HPF below LPF, or the processor would put the two in order.
    inline const std::vector<float>& offDefaultValues()
    {
        static const std::vector<float> values { 0.0f, 0.125f, 0.8f, 0.25f, 0.9f, 0.333f, 0.6f, 0.5f, 0.2f,
                                                 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 0.62f, 0.41f, 0.55f };
        return values;
    }

    // Sets every parameter, in the order of parameterTable(), as a host's automation
    // does, and processes a block so that the plug-in's processor takes them.
    inline void setParameters (juce::AudioPluginInstance& plugin, const std::vector<float>& values)
    {
        ASSERT_EQ (values.size(), parameterTable().size());

        for (size_t i = 0; i < values.size(); ++i)
        {
            ASSERT_NE (values[i], parameterTable()[i].defaultValue);
            ASSERT_TRUE (TarnwickHost::setParameter (plugin, parameterTable()[i].name, values[i])) << parameterTable()[i].name;
        }

        processOneBlock (plugin);
    }

    // Every parameter's value as the host sees it (or, for the processor itself, as
    // the host would).
    inline std::vector<float> hostParameterValues (juce::AudioProcessor& plugin)
    {
        std::vector<float> values;

        for (auto* parameter : plugin.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    // The processor's blob at the start of a bank chunk: its length field says where
    // it ends and the wrapper's private data begins.
    inline juce::MemoryBlock blobOfChunk (const juce::MemoryBlock& chunk)
    {
        juce::MemoryBlock blob;

        if (chunk.getSize() >= 9)
        {
            const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4);
            blob.append (chunk.getData(), juce::jmin (chunk.getSize(), textLength + 9));
        }

        return blob;
    }

    inline juce::MemoryBlock processorBlob (const juce::MemoryBlock& componentState)
    {
        TarnwickHost::BankChunk bank;
        EXPECT_TRUE (TarnwickHost::readBankChunk (componentState, bank));
        return blobOfChunk (bank.chunk);
    }

    inline juce::MemoryBlock processorBlob (juce::AudioPluginInstance& plugin)
    {
        return processorBlob (TarnwickHost::componentState (plugin));
    }

    // The bypass flag of the 'VstW' header.
    inline bool bypassFlag (const juce::MemoryBlock& componentState)
    {
        return componentState.getSize() >= vstwHeaderSize
            && juce::ByteOrder::bigEndianInt (static_cast<const char*> (componentState.getData()) + 12) != 0;
    }

    // The private data that the wrapper writes: a tree "JUCEPrivateData" with a
    // "Bypass" property (a bool) and no children.
    inline juce::MemoryBlock privateDataWithBypass (const juce::var& bypass)
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (1);
        out.writeString ("Bypass");
        bypass.writeToStream (out);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }

    // A chunk: the blob, then the wrapper's private-data trailer around the private data.
    inline juce::MemoryBlock makeChunk (const juce::MemoryBlock& blob, const juce::MemoryBlock& privateData)
    {
        juce::MemoryOutputStream out;
        out << blob;
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) privateData.getSize());
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    }

    // A 'CcnK' bank around a chunk, as the wrapper writes it.
    inline juce::MemoryBlock makeBank (const juce::MemoryBlock& chunk)
    {
        juce::MemoryOutputStream out;
        out.writeIntBigEndian ((int) juce::ByteOrder::bigEndianInt ("CcnK"));
        out.writeIntBigEndian (152 + (int) chunk.getSize());
        out.writeIntBigEndian ((int) juce::ByteOrder::bigEndianInt ("FBCh"));
        out.writeIntBigEndian (2);                                             // format version
        out.writeIntBigEndian ((int) juce::ByteOrder::bigEndianInt ("Cmkk"));  // plug-in code
        out.writeIntBigEndian (0x10004);                                       // version 1.0.4
        out.writeRepeatedByte (0, 8 + 124);                                    // programs and reserved
        out.writeIntBigEndian ((int) chunk.getSize());
        out << chunk;
        return out.getMemoryBlock();
    }

    // A whole component state: the 'VstW' header, then the bank.
    inline juce::MemoryBlock makeComponentState (const juce::MemoryBlock& chunk, bool bypass)
    {
        juce::MemoryOutputStream out;
        out.writeIntBigEndian ((int) juce::ByteOrder::bigEndianInt ("VstW"));
        out.writeIntBigEndian (8);
        out.writeIntBigEndian (1);
        out.writeIntBigEndian (bypass ? 1 : 0);
        out << makeBank (chunk);
        return out.getMemoryBlock();
    }

    // A "VST3" preset image, as a host passes a whole .vstpreset file: a header with
    // the chunk list's offset, the component state, a controller chunk, a meta-info
    // chunk and the list with an entry for each.
    inline juce::MemoryBlock makePresetImage (const juce::MemoryBlock& componentState)
    {
        constexpr juce::int64 headerSize = 48;
        const juce::MemoryBlock controllerState ("ctrl", 4);
        const juce::MemoryBlock metaInfo ("<MetaInfo/>", 11);

        juce::MemoryOutputStream out;
        out << "VST3";
        out.writeInt (1);
        out.writeRepeatedByte ('0', 32);    // class ID in ASCII
        out.writeInt64 (headerSize + (juce::int64) (componentState.getSize() + controllerState.getSize() + metaInfo.getSize()));
        out << componentState << controllerState << metaInfo;

        out << "List";
        out.writeInt (3);
        const std::pair<const char*, const juce::MemoryBlock*> entries[] =
            { { "Comp", &componentState }, { "Cont", &controllerState }, { "Info", &metaInfo } };
        auto offset = headerSize;

        for (const auto& [id, chunk] : entries)
        {
            out << id;
            out.writeInt64 (offset);
            out.writeInt64 ((juce::int64) chunk->getSize());
            offset += (juce::int64) chunk->getSize();
        }

        return out.getMemoryBlock();
    }

    // Where a preset image's chunk list starts, and where its first entry (the
    // component state's "Comp") ends.
    inline size_t presetListOffset (const juce::MemoryBlock& presetImage)
    {
        return (size_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (presetImage.getData()) + 40);
    }

    constexpr size_t presetListHeaderSize = 8, presetListEntrySize = 20;

    inline size_t presetCompEntryEnd (const juce::MemoryBlock& presetImage)
    {
        return presetListOffset (presetImage) + presetListHeaderSize + presetListEntrySize;
    }
}
