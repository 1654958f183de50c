#include "processor/StateBlobReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace StateBlobReader
{
    namespace
    {
        // The first four bytes of every blob that JUCE's copyXmlToBinary writes.
        constexpr juce::uint32 binaryXmlMagic = 0x21324356;

        bool startsWith (std::string_view text, size_t position, std::string_view prefix) noexcept
        {
            return text.substr (position, prefix.size()) == prefix;
        }

        // The prolog is what JUCE skips before the root element: white space, comments
        // and processing instructions (the XML declaration among them). A processing
        // instruction anywhere after it can send JUCE's reader into an endless loop.
        bool hasProcessingInstructionAfterProlog (std::string_view text) noexcept
        {
            for (size_t position = 0;;)
            {
                const auto open = text.find ('<', position);

                if (open == std::string_view::npos)
                    return false;

                if (startsWith (text, open, "<?"))
                {
                    const auto close = text.find ("?>", open + 2);

                    if (close == std::string_view::npos)
                        return true;

                    position = close + 2;
                }
                else if (startsWith (text, open, "<!--"))
                {
                    const auto close = text.find ("-->", open + 4);

                    if (close == std::string_view::npos)
                        return false;

                    position = close + 3;
                }
                else
                {
                    return text.find ("<?", open) != std::string_view::npos;
                }
            }
        }

        bool declaresEntities (std::string_view text) noexcept
        {
            constexpr std::string_view keyword = "entity";
            const auto sameIgnoringCase = [] (char a, char lower) { return (a >= 'A' && a <= 'Z' ? (char) (a - 'A' + 'a') : a) == lower; };

            for (auto open = text.find ("<!"); open != std::string_view::npos; open = text.find ("<!", open + 2))
            {
                const auto word = text.substr (open + 2, keyword.size());

                if (word.size() == keyword.size() && std::equal (word.begin(), word.end(), keyword.begin(), sameIgnoringCase))
                    return true;
            }

            return false;
        }

        bool isNameCharacter (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == ':' || c == '.' || c == '-' || (unsigned char) c >= 0x80;
        }

        bool isDecimalDigit (char c) noexcept   { return c >= '0' && c <= '9'; }
        bool isHexDigit (char c) noexcept       { return isDecimalDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

        // Every '&' must begin "&name;", "&#digits;" or "&#xhex;". JUCE reads past the
        // end of the text on a character reference cut short there, and it parses the
        // name of an unknown entity as markup when the name holds a '<', again with an
        // end of its own.
        bool hasMalformedReference (std::string_view text) noexcept
        {
            for (auto ampersand = text.find ('&'); ampersand != std::string_view::npos; ampersand = text.find ('&', ampersand + 1))
            {
                auto position = ampersand + 1;
                auto isPartOfReference = isNameCharacter;

                if (position < text.size() && text[position] == '#')
                {
                    ++position;
                    isPartOfReference = isDecimalDigit;

                    if (position < text.size() && (text[position] == 'x' || text[position] == 'X'))
                    {
                        ++position;
                        isPartOfReference = isHexDigit;
                    }
                }

                const auto first = position;

                while (position < text.size() && isPartOfReference (text[position]))
                    ++position;

                if (position == first || position >= text.size() || text[position] != ';')
                    return true;
            }

            return false;
        }
    }

    std::optional<std::string> mendUtf8 (std::string_view text)
    {
        std::string mended;
        mended.reserve (text.size());

        for (size_t position = 0; position < text.size();)
        {
            // JUCE's own reading: getAndAdvance decodes a character and stops at the
            // first byte that does not continue it; the parser's ++ steps over every
            // byte the lead byte announces without looking at them. Neither reads
            // beyond the lead byte's announced bytes, which are checked to be there.
            const juce::CharPointer_UTF8 character (text.data() + position);
            auto stepped = character, decoded = character;
            ++stepped;

            const auto numBytesAnnounced = (size_t) (stepped.getAddress() - character.getAddress());

            // Here the parser would step past the end of the text.
            if (numBytesAnnounced > text.size() - position)
                return std::nullopt;

            const auto codePoint = (std::uint32_t) decoded.getAndAdvance();

            // JUCE's reading ends at a zero character.
            if (codePoint == 0)
                break;

            const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
            char encoded[4];
            juce::CharPointer_UTF8 writer (encoded);
            writer.write ((juce::juce_wchar) (isSurrogate || codePoint > 0x10ffff ? 0xfffdu : codePoint));
            mended.append (encoded, (size_t) (writer.getAddress() - encoded));

            // JUCE's parser skips white space with ++, so white space read from a lead
            // byte short of its continuation bytes takes the bytes behind it along: with
            // the high bit of its "M" flipped, "dbMS=" reads as the attribute "db", since
            // the "M" turns into a carriage return that takes the "S" with it. Which
            // characters are white space is JUCE's (and the host's locale's) choice.
            const auto isWhiteSpace = juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) codePoint);
            position += (size_t) ((isWhiteSpace ? stepped : decoded).getAddress() - character.getAddress());
        }

        return mended;
    }

    bool isSafeToParse (std::string_view text)
    {
        return (size_t) std::count (text.begin(), text.end(), '<') <= maxMarkupCharacters
            && ! hasProcessingInstructionAfterProlog (text)
            && ! declaresEntities (text)
            && ! hasMalformedReference (text);
    }

    std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (length <= 0)
            return {};

        // The text is the shorter of the length field and the rest of the blob, and
        // ends early at a zero byte.
        std::string_view text (bytes + 8, (size_t) std::min (sizeInBytes - 8, length));
        text = text.substr (0, text.find ('\0'));

        if (text.size() > maxTextBytes)
            return {};

        const auto mended = mendUtf8 (text);

        if (! mended.has_value() || ! isSafeToParse (*mended))
            return {};

        return juce::parseXML (juce::String::fromUTF8 (mended->data(), (int) mended->size()));
    }

    double readNumber (const juce::String& text)
    {
        constexpr auto infinity = std::numeric_limits<double>::infinity();
        constexpr int maxSignificantDigits = 18;    // 17 and one for rounding, as JUCE keeps
        constexpr std::int64_t exponentCeiling = 1'000'000'000;

        auto p = text.getCharPointer().findEndOfWhitespace();
        std::string digits;
        bool negative = false;

        if (*p == '-')
        {
            negative = true;
            digits += '-';
            ++p;
        }
        else if (*p == '+')
        {
            ++p;
        }

        const auto isEither = [] (juce::juce_wchar c, char lower) { return c == (juce::juce_wchar) lower || c == (juce::juce_wchar) (lower - 'a' + 'A'); };

        if (isEither (*p, 'n'))
            return isEither (p[1], 'a') && isEither (p[2], 'n') ? std::numeric_limits<double>::quiet_NaN() : 0.0;

        if (isEither (*p, 'i'))
            return isEither (p[1], 'n') && isEither (p[2], 'f') ? (negative ? -infinity : infinity) : 0.0;

        // Up to 18 significant digits are kept; further digits before the point only
        // raise the exponent, further digits after it are dropped.
        int significantDigits = 0;
        std::int64_t extraExponent = 0;
        bool pointFound = false, leadingZeros = false;

        for (;;)
        {
            if (p.isDigit())
            {
                const auto digit = (char) p.getAndAdvance();

                if (significantDigits >= maxSignificantDigits)
                {
                    if (! pointFound)
                        extraExponent = std::min (extraExponent + 1, exponentCeiling);

                    continue;
                }

                if (! pointFound && significantDigits == 0 && digit == '0')
                {
                    leadingZeros = true;
                    continue;
                }

                digits += digit;
                ++significantDigits;
            }
            else if (! pointFound && *p == '.')
            {
                ++p;
                digits += '.';
                pointFound = true;
            }
            else
            {
                break;
            }
        }

        if (! leadingZeros && significantDigits == 0)
            return 0.0;

        std::int64_t exponent = extraExponent;

        if (isEither (*p, 'e'))
        {
            ++p;
            bool exponentNegative = false;

            if (*p == '-' || *p == '+')
                exponentNegative = p.getAndAdvance() == '-';

            std::int64_t written = 0;

            while (p.isDigit())
                written = std::min (written * 10 + (std::int64_t) (p.getAndAdvance() - '0'), exponentCeiling);

            exponent += exponentNegative ? -written : written;
        }

        if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
            return negative ? -0.0 : 0.0;

        if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
            return negative ? -infinity : infinity;

        if (exponent != 0)
            digits += "e" + std::to_string (exponent);

        // Correctly rounded and independent of the locale, like the strtod_l in the C
        // locale that JUCE calls. A text with no digit left ("-" of "-0", ".") is 0.
        double value = 0.0;
        const auto result = std::from_chars (digits.data(), digits.data() + digits.size(), value);
        return result.ec == std::errc() ? value : 0.0;
    }
}
