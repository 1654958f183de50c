#include "Builds/vst3wrapper/ComponentStateReader.h"

#include <cstring>
#include <limits>

namespace ComponentStateReader
{
    namespace
    {
        constexpr std::size_t vstwFixedHeaderSize = 8;     // tag and header length
        constexpr std::size_t bankHeaderSize = 160;
        constexpr std::size_t bankChunkSizeOffset = 156;
        constexpr std::size_t presetHeaderSize = 48;
        constexpr std::size_t presetChunkListOffsetField = 40;
        constexpr std::size_t chunkListHeaderSize = 8;      // "List" and the entry count
        constexpr std::size_t chunkListEntrySize = 20;      // id, offset, size

        constexpr char privateDataIdentifier[] = "JUCEPrivateData";
        constexpr std::size_t privateDataIdentifierSize = sizeof (privateDataIdentifier) - 1;
        constexpr std::size_t privateDataMarkerSize = 8;    // the zero bytes before the private data
        constexpr std::size_t privateDataSizeFieldSize = 8;

        // JUCE's var markers (juce_Variant.cpp).
        enum VarMarker : std::uint8_t
        {
            varInt = 1, varBoolTrue = 2, varBoolFalse = 3, varDouble = 4,
            varString = 5, varInt64 = 6, varArray = 7, varBinary = 8
        };

        bool startsWith (Bytes bytes, const char* tag) noexcept
        {
            return bytes.size >= 4 && std::memcmp (bytes.data, tag, 4) == 0;
        }

        std::uint32_t bigEndian32 (const std::uint8_t* p) noexcept
        {
            return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
        }

        std::uint32_t littleEndian32 (const std::uint8_t* p) noexcept
        {
            return (std::uint32_t (p[3]) << 24) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[1]) << 8) | p[0];
        }

        std::uint64_t littleEndian64 (const std::uint8_t* p) noexcept
        {
            return (std::uint64_t (littleEndian32 (p + 4)) << 32) | littleEndian32 (p);
        }

        // Reads JUCE's binary stream encodings and never moves past the end.
        class Cursor
        {
        public:
            explicit Cursor (Bytes bytesToRead) noexcept : bytes (bytesToRead) {}

            std::size_t remaining() const noexcept              { return bytes.size - position; }
            const std::uint8_t* current() const noexcept        { return bytes.data + position; }

            bool skip (std::uint64_t numBytes) noexcept
            {
                if (numBytes > remaining())
                    return false;

                position += (std::size_t) numBytes;
                return true;
            }

            bool readBytes (void* destination, std::size_t numBytes) noexcept
            {
                if (numBytes > remaining())
                    return false;

                std::memcpy (destination, current(), numBytes);
                position += numBytes;
                return true;
            }

            bool readByte (std::uint8_t& value) noexcept
            {
                return readBytes (&value, 1);
            }

            // InputStream::readString: the bytes up to a zero byte, which must come.
            bool readString (Bytes& text) noexcept
            {
                const auto* start = current();
                const auto* end = static_cast<const std::uint8_t*> (std::memchr (start, 0, remaining()));

                if (end == nullptr)
                    return false;

                text = { start, (std::size_t) (end - start) };
                position += text.size + 1;
                return true;
            }

            // InputStream::readCompressedInt: a size byte (the byte count, and the sign in
            // its top bit), then up to four little-endian bytes. JUCE negates the value
            // as an int, which overflows for the most negative one.
            bool readCompressedInt (std::int64_t& value) noexcept
            {
                std::uint8_t sizeByte = 0;

                if (! readByte (sizeByte))
                    return false;

                const auto numBytes = (std::size_t) (sizeByte & 0x7f);
                std::uint8_t littleEndian[4] = {};

                if (numBytes > 4 || ! readBytes (littleEndian, numBytes))
                    return false;

                const auto asInt = (std::int32_t) littleEndian32 (littleEndian);

                if ((sizeByte & 0x80) != 0 && asInt == std::numeric_limits<std::int32_t>::min())
                    return false;

                value = (sizeByte & 0x80) != 0 ? -(std::int64_t) asInt : asInt;
                return true;
            }

            // A count of items that take at least a byte each: a count larger than the
            // bytes left never drives a loop further than the bytes do.
            bool readCount (std::size_t& count) noexcept
            {
                std::int64_t value = 0;

                if (! readCompressedInt (value) || value < 0)
                    return false;

                count = (std::size_t) value;
                return true;
            }

        private:
            Bytes bytes;
            std::size_t position = 0;
        };

        // A var's size (0 for void) and, unless it is void, its kind.
        bool readVarHeader (Cursor& in, std::int64_t& numBytes, std::uint8_t& marker) noexcept
        {
            if (! in.readCompressedInt (numBytes) || numBytes < 0)
                return false;

            return numBytes == 0 || in.readByte (marker);
        }

        // Walks one var the way var::readFromStream reads it.
        bool skipVar (Cursor& in, int nesting) noexcept
        {
            std::int64_t numBytes = 0;
            std::uint8_t marker = 0;

            if (! readVarHeader (in, numBytes, marker))
                return false;

            if (numBytes == 0)
                return true;    // void

            switch (marker)
            {
                case varInt:        return in.skip (4);
                case varInt64:
                case varDouble:     return in.skip (8);
                case varBoolTrue:
                case varBoolFalse:  return true;

                case varArray:
                {
                    std::size_t count = 0;

                    if (nesting >= maxPrivateDataNesting || ! in.readCount (count))
                        return false;

                    for (std::size_t i = 0; i < count; ++i)
                        if (! skipVar (in, nesting + 1))
                            return false;

                    return true;
                }

                // Strings, binary data and unknown kinds: numBytes - 1 bytes follow.
                case varString:
                case varBinary:
                default:            return in.skip ((std::uint64_t) numBytes - 1);
            }
        }

        bool isBypassName (Bytes name) noexcept
        {
            return name.size == 6 && std::memcmp (name.data, "Bypass", 6) == 0;
        }

        // A var read as a bool the way JUCE converts one: void is off, a number is on
        // when it is not zero.
        bool readFlag (Cursor& in, bool& flag) noexcept
        {
            std::int64_t numBytes = 0;
            std::uint8_t marker = 0;

            if (! readVarHeader (in, numBytes, marker))
                return false;

            if (numBytes == 0)
            {
                flag = false;
                return true;
            }

            std::uint8_t littleEndian[8] = {};

            switch (marker)
            {
                case varBoolTrue:
                case varBoolFalse:
                    flag = marker == varBoolTrue;
                    return true;

                case varInt:
                    if (! in.readBytes (littleEndian, 4))
                        return false;

                    flag = littleEndian32 (littleEndian) != 0;
                    return true;

                case varInt64:
                case varDouble:
                {
                    if (! in.readBytes (littleEndian, 8))
                        return false;

                    const auto bits = littleEndian64 (littleEndian);
                    double asDouble = 0;
                    std::memcpy (&asDouble, &bits, sizeof (asDouble));
                    flag = marker == varInt64 ? bits != 0 : asDouble != 0.0;
                    return true;
                }

                default:
                    return false;
            }
        }

        // Walks a ValueTree in order, the way ValueTree::readFromStream reads it: a type
        // name, properties (name and var), then children. Returns false where the data
        // ends or turns bad, which ends the reading; a root "Bypass" read whole before
        // that counts, as it does for JUCE, which keeps the properties it read.
        bool readTree (Cursor& in, int nesting, Load& load) noexcept
        {
            Bytes type;
            std::size_t numProperties = 0, numChildren = 0;

            if (nesting > maxPrivateDataNesting || ! in.readString (type) || type.size == 0 || ! in.readCount (numProperties))
                return false;

            // Every property takes at least a byte, so the data ends the loop.
            for (std::size_t i = 0; i < numProperties; ++i)
            {
                Bytes name;

                if (! in.readString (name))
                    return false;

                // JUCE skips an empty name and reads the next property from the byte
                // behind it.
                if (name.size == 0)
                    continue;

                if (nesting == 1 && isBypassName (name))
                {
                    bool bypass = false;

                    if (! readFlag (in, bypass))
                        return false;

                    // A later property of the same name replaces an earlier one.
                    load.hasPrivateData = true;
                    load.bypass = bypass;
                }
                else if (! skipVar (in, nesting))
                {
                    return false;
                }
            }

            if (! in.readCount (numChildren))
                return false;

            for (std::size_t i = 0; i < numChildren; ++i)
                if (! readTree (in, nesting + 1, load))
                    return false;

            return true;
        }

        // The private-data trailer at the chunk's end, found as JUCE finds it: from the
        // identifier and the size in front of it, whenever that size fits in the chunk.
        // The bypass is read from the private data whatever the marker in front of it
        // holds. The marker chooses the blob: behind its eight zero bytes the blob is
        // the chunk in front of it; otherwise (a damaged marker or size) the whole
        // chunk goes to the processor, whose reader takes its blob by the blob's own
        // length field, so a damaged size cannot cut the blob. The processor's blob
        // (JUCE's binary XML) holds no eight zero bytes in a row before its final zero.
        Load readChunk (Bytes chunk) noexcept
        {
            constexpr auto trailerEndSize = privateDataSizeFieldSize + privateDataIdentifierSize;

            Load load;
            load.blob = chunk;

            if (chunk.size < trailerEndSize
                 || std::memcmp (chunk.data + chunk.size - privateDataIdentifierSize,
                                 privateDataIdentifier, privateDataIdentifierSize) != 0)
                return load;

            const auto privateDataSize = littleEndian64 (chunk.data + chunk.size - trailerEndSize);
            const auto bytesBeforeSizeField = chunk.size - trailerEndSize;

            if (privateDataSize > bytesBeforeSizeField)
                return load;

            const auto privateDataStart = bytesBeforeSizeField - (std::size_t) privateDataSize;

            if (privateDataSize > 0)
            {
                Cursor privateData ({ chunk.data + privateDataStart, (std::size_t) privateDataSize });
                readTree (privateData, 1, load);
            }

            constexpr std::uint8_t zeroMarker[privateDataMarkerSize] = {};

            if (privateDataStart >= privateDataMarkerSize
                 && std::memcmp (chunk.data + privateDataStart - privateDataMarkerSize, zeroMarker, privateDataMarkerSize) == 0)
                load.blob.size = privateDataStart - privateDataMarkerSize;

            return load;
        }

        // A 'CcnK' bank: its chunk size may be smaller than the bytes behind the header,
        // and never negative. A larger one means the bytes that are there, as JUCE reads
        // it: the state was cut short, or the host misreported the stream's size.
        bool readBank (Bytes bank, std::vector<Load>& loads)
        {
            if (bank.size < bankHeaderSize)
                return false;

            const auto declaredChunkSize = (std::int32_t) bigEndian32 (bank.data + bankChunkSizeOffset);
            const auto bytesBehindHeader = bank.size - bankHeaderSize;

            if (declaredChunkSize < 0)
                return false;

            auto chunkSize = (std::size_t) declaredChunkSize;

            if (chunkSize > bytesBehindHeader)
            {
                // Cut at the header's end: there is nothing to hand on.
                if (bytesBehindHeader == 0)
                    return false;

                chunkSize = bytesBehindHeader;
            }

            loads.push_back (readChunk ({ bank.data + bankHeaderSize, chunkSize }));
            return true;
        }

        // A 'VstW' header: the bank starts behind the header length's bytes.
        bool readVstwState (Bytes state, std::vector<Load>& loads)
        {
            if (state.size < vstwFixedHeaderSize)
                return false;

            const auto bankOffset = vstwFixedHeaderSize + (std::uint64_t) bigEndian32 (state.data + 4);

            if (bankOffset > state.size)
                return false;

            return readBank ({ state.data + bankOffset, state.size - (std::size_t) bankOffset }, loads);
        }

        // A "VST3" preset image: every "Comp" entry of its chunk list holds a state. The
        // list is walked in order, as JUCE walks it: the first entry, or "Comp" data
        // range, that does not fit in the image ends the walk, and the states found
        // before it are kept; a "Comp" state damaged in front of its blob loads nothing
        // and the walk goes on. Sound when it loads a state or holds no damage.
        bool readPresetImage (Bytes image, std::vector<Load>& loads)
        {
            if (image.size < presetHeaderSize)
                return false;

            const std::uint64_t listOffset = littleEndian32 (image.data + presetChunkListOffsetField);

            if (listOffset > image.size || image.size - listOffset < chunkListHeaderSize)
                return false;

            const auto entryCount = littleEndian32 (image.data + listOffset + 4);
            const auto loadsBefore = loads.size();
            auto isWhole = true;

            for (std::uint64_t i = 0; i < entryCount; ++i)
            {
                const auto entryOffset = listOffset + chunkListHeaderSize + i * chunkListEntrySize;

                if (entryOffset + chunkListEntrySize > image.size)
                {
                    isWhole = false;
                    break;
                }

                const auto* entry = image.data + entryOffset;

                if (std::memcmp (entry, "Comp", 4) != 0)
                    continue;

                const auto offset = littleEndian64 (entry + 4);
                const auto size = littleEndian64 (entry + 12);

                if (offset > image.size || size > image.size - offset)
                {
                    isWhole = false;
                    break;
                }

                if (! readVstwState ({ image.data + offset, (std::size_t) size }, loads))
                    isWhole = false;
            }

            return isWhole || loads.size() > loadsBefore;
        }
    }

    // Every reader appends only what it returns true for, so a refused state appends
    // nothing.
    bool read (const void* data, std::size_t size, std::vector<Load>& loads)
    {
        const Bytes state { static_cast<const std::uint8_t*> (data), size };

        if (startsWith (state, "VstW"))  return readVstwState (state, loads);
        if (startsWith (state, "CcnK"))  return readBank (state, loads);
        if (startsWith (state, "VST3"))  return readPresetImage (state, loads);

        loads.push_back (readChunk (state));
        return true;
    }
}
