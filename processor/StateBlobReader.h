#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reads the XML document inside a saved-state blob (JUCE's binary XML format:
// magic number, length, UTF-8 text, zero byte). The bytes come from project files
// and may be damaged or hostile; JUCE 7's XML reader reads past the end of text
// cut inside a character or an entity, loops forever on some processing
// instructions, recurses once per nested element and appends entity text in
// quadratic time, and its number reader overflows on long exponents. So the text
// is mended and checked before JUCE parses it, and numbers are read here.
namespace StateBlobReader
{
    // The blob's document, or null when it holds none or its text is refused.
    std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);

    // The text (without its terminating zero, at most maxTextBytes bytes) as JUCE's
    // parser reads it, written back as valid UTF-8, so that the parser never meets a
    // byte sequence it would step over differently than it decodes it. Valid UTF-8 is
    // unchanged. Each character is decoded as JUCE decodes it: a lone continuation
    // byte stands for its low seven bits, a lead byte without all its continuation
    // bytes for its own low bits and the ones it has; white space decoded so takes
    // along the bytes its lead byte announces, as JUCE skips white space by them. A
    // zero character ends the text; a code point that UTF-8 cannot carry becomes
    // U+FFFD. Empty when a lead byte announces more bytes than the text has left:
    // JUCE's parser would read past its end.
    std::optional<std::string> mendUtf8 (std::string_view text);

    // The checks applied to the mended text before parsing:
    // - at most maxMarkupCharacters '<' characters, which bounds the parser's
    //   recursion and its entity appends;
    // - no processing instruction after the prolog;
    // - no entity declarations (JUCE expands them into elements and text unchecked);
    // - every '&' begins a complete reference: "&name;", "&#digits;" or "&#xhex;".
    bool isSafeToParse (std::string_view text);

    constexpr size_t maxTextBytes = 64 * 1024;
    constexpr size_t maxMarkupCharacters = 1024;

    // JUCE's text-to-number conversion (String::getDoubleValue): leading white space,
    // an optional sign, "inf" or "nan" in any case, or digits with an optional point
    // and exponent in the C locale; anything else reads as 0 and trailing characters
    // are ignored. Unlike JUCE's, a long exponent saturates instead of overflowing.
    double readNumber (const juce::String& text);
}
