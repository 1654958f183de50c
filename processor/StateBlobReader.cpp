#include "processor/StateBlobReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace StateBlobReader
{
    namespace
    {
        // The first four bytes of every blob that JUCE's copyXmlToBinary writes.
        constexpr juce::uint32 binaryXmlMagic = 0x21324356;

        bool isValidUtf8 (std::string_view text) noexcept
        {
            for (size_t i = 0; i < text.size();)
            {
                const auto lead = (unsigned char) text[i];

                if (lead < 0x80)
                {
                    ++i;
                    continue;
                }

                size_t extraBytes = 0;
                std::uint32_t codePoint = 0;

                if (lead >= 0xc2 && lead <= 0xdf)       { extraBytes = 1; codePoint = lead & 0x1fu; }
                else if (lead >= 0xe0 && lead <= 0xef)  { extraBytes = 2; codePoint = lead & 0x0fu; }
                else if (lead >= 0xf0 && lead <= 0xf4)  { extraBytes = 3; codePoint = lead & 0x07u; }
                else                                    return false;

                if (text.size() - i <= extraBytes)
                    return false;   // cut short by the end of the text

                for (size_t k = 1; k <= extraBytes; ++k)
                {
                    const auto next = (unsigned char) text[i + k];

                    if ((next & 0xc0) != 0x80)
                        return false;

                    codePoint = (codePoint << 6) | (next & 0x3fu);
                }

                const auto overlongOrSurrogate = (extraBytes == 2 && (codePoint < 0x800 || (codePoint >= 0xd800 && codePoint <= 0xdfff)))
                                              || (extraBytes == 3 && (codePoint < 0x10000 || codePoint > 0x10ffff));

                if (overlongOrSurrogate)
                    return false;

                i += extraBytes + 1;
            }

            return true;
        }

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

    bool isSafeToParse (std::string_view text)
    {
        return text.size() <= maxTextBytes
            && (size_t) std::count (text.begin(), text.end(), '<') <= maxMarkupCharacters
            && isValidUtf8 (text)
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

        if (! isSafeToParse (text))
            return {};

        return juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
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
