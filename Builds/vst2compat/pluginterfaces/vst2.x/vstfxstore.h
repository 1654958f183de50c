// Bank-chunk layout of the VST2 preset file format, as JUCE's VST3 wrapper needs it
// when the VST3 plug-in replaces a VST2 one: the wrapper stores the processor's
// state behind a 160-byte bank header ("CcnK" / "FBCh") and reads it back from one.
// All integers in the file are big-endian; the wrapper does the byte swapping.
//
// JUCE includes this header inside its own namespace, so it declares types only.

#pragma once

#include <cstddef>
#include <cstdint>

// A bank whose content is one opaque chunk: 156 bytes of header, then the chunk.
struct fxBank
{
    std::int32_t chunkMagic;     // 'CcnK'
    std::int32_t byteSize;       // size of the rest of the bank, from fxMagic on
    std::int32_t fxMagic;        // 'FBCh' for a chunk bank
    std::int32_t version;        // format version, 1 or 2
    std::int32_t fxID;           // the plug-in's unique ID
    std::int32_t fxVersion;      // the plug-in's version
    std::int32_t numPrograms;
    std::int32_t currentProgram; // version 2 only
    char future[124];            // reserved, zero

    union
    {
        struct
        {
            std::int32_t size;   // chunk size in bytes
            char chunk[1];       // the chunk itself follows
        } data;
    } content;
};

// The wrapper writes the first 160 bytes and expects the chunk to start there.
static_assert (offsetof (fxBank, content.data.chunk) == 160, "chunk must follow a 160-byte header");
static_assert (sizeof (fxBank) >= 160, "the header must be writable as one 160-byte block");
