#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

// Reads the XML document inside a saved-state blob (JUCE's binary XML format:
// magic number, length, UTF-8 text, zero byte). The bytes come from project files
// and may be damaged or hostile; JUCE 7's XML reader reads past the end of text
// cut inside a character or an entity, loops forever on some processing
// instructions, recurses once per nested element and appends entity text in
// quadratic time, and its number reader overflows on long exponents. So the text
// is checked before JUCE parses it, and numbers are read here.
namespace StateBlobReader
{
    // The blob's document, or null when it holds none or its text is refused.
    std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);

    // The checks applied to the text (without its terminating zero) before parsing:
    // - at most maxTextBytes bytes and at most maxMarkupCharacters '<' characters,
    //   which bounds the parser's recursion and its entity appends;
    // - valid UTF-8, no character cut short;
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
