#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Finds the processor's state and the wrapper's private data inside the bytes that a
// host hands to IComponent::setState. The bytes come from project files and may be
// truncated, damaged or hostile; JUCE 7's VST3 wrapper trusts every size and offset
// in them, so our copy of the wrapper reads them through this. Every read stays
// inside the bytes. Damage in front of the processor's blob refuses the state;
// damage behind it never costs the user the settings in the blob. Otherwise it reads
// what JUCE's own wrapper reads, so a damaged state keeps at least what it kept there.
//
// The layouts, as JUCE's wrapper writes and reads them (VST2-compatible, because the
// plug-in replaces a VST2 one):
// - 'VstW' header: tag, header length n (big-endian), n more bytes, then a bank;
// - 'CcnK' bank: a 160-byte header whose last field is the chunk size (big-endian),
//   then the chunk: the processor's blob with the private-data trailer behind it.
//   A chunk size beyond the bytes that follow means the bytes that are there, as
//   JUCE reads it (a state cut short);
// - a "VST3" preset image (what Cubase 5 passes when it loads a .vstpreset): a
//   48-byte header with the chunk-list offset, a "List" of 20-byte entries, and a
//   'VstW' state inside every "Comp" entry. The list is walked in order up to the
//   first entry that does not fit, and the states found before it are loaded;
// - anything else is a bare chunk.
//
// The private-data trailer, behind the blob: an 8-byte zero marker, the private data
// (a ValueTree in JUCE's binary format that holds the bypass), its size as a
// little-endian 64-bit number, and the text "JUCEPrivateData". The private data is
// found from the identifier and the size, whenever the size fits in the chunk, and
// read in order up to where it ends or turns bad; only the bypass is taken from it: a
// yes/no or a number, as JUCE turns a var into a bool, read whole. A bypass stored as
// text, a list or binary data ends the reading. Without a bypass the bypass stays as
// it is. The blob is the chunk in front of the marker when the marker is zero;
// otherwise (no identifier, a size that does not fit, a damaged marker) the whole
// chunk goes to the processor, whose reader takes its blob by the blob's own length
// field.
//
// Plain C++ without JUCE: the wrapper's translation unit includes it outside JUCE's
// namespace.
namespace ComponentStateReader
{
    struct Bytes
    {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };

    // One state to apply, in this order: the bypass, then the processor's blob.
    struct Load
    {
        Bytes blob;                   // empty: the processor's state is left as it is
        bool hasPrivateData = false;  // false: the bypass is left as it is
        bool bypass = false;          // the private data's last root "Bypass" property
                                      // read whole
    };

    // Appends the states in the bytes to loads (a preset image may hold several) and
    // returns true; returns false and appends nothing when the bytes in front of the
    // blob fail a check (headers, sizes, offsets, a bank cut before its chunk), or when
    // a preset image is damaged and yields no state.
    bool read (const void* data, std::size_t size, std::vector<Load>& loads);

    // JUCE writes a private-data tree without children; the reading ends at deeper
    // nesting of trees and arrays, since a reader recurses once per level.
    constexpr int maxPrivateDataNesting = 64;
}
