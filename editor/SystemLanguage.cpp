/*
 * Reduces the system's language setting to a tag of the form "ll" or "ll-RR". On Linux and BSD it
 * reads locale environment variables, and elsewhere it returns JUCE's own answer. Environment
 * values are POSIX locale names that get cut down, checked and re-cased. Anything unrecognised
 * yields "en".
 */
#include "editor/SystemLanguage.h"

namespace SystemLanguage
{
    static const juce::String fallbackTag { "en" };

    static bool isMadeOf (const juce::String& text, const char* characters, int minLength, int maxLength)
    {
        return text.length() >= minLength && text.length() <= maxLength && text.containsOnly (characters);
    }

    static bool isLanguageCode (const juce::String& text)
    {
        // Two or three letters in either case; the case is normalised later.
        return isMadeOf (text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 3);
    }

    // A country ("JP") or a UN M.49 area ("419").
    static bool isRegionCode (const juce::String& text)
    {
        return isMadeOf (text, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 2)
            || isMadeOf (text, "0123456789", 3, 3);
    }

    // A POSIX locale name, language[_region][.codeset][@modifier], as a tag.
    static juce::String tagFromLocaleName (const juce::String& localeName)
    {
        // Drops the modifier first, then the codeset, so "ja_JP.UTF-8@x" becomes "ja_JP".
        const auto name = localeName.upToFirstOccurrenceOf ("@", false, false)
                                    .upToFirstOccurrenceOf (".", false, false);

        if (name == "C" || name == "POSIX")
            return fallbackTag;

        // Accepts both '_' and '-', so "pt-BR" and "pt_BR" give the same tag.
        const auto separator = name.indexOfAnyOf ("_-");
        const auto language = separator < 0 ? name : name.substring (0, separator);
        const auto region = separator < 0 ? juce::String() : name.substring (separator + 1);

        if (! isLanguageCode (language))
            return fallbackTag;

        // "JA_jp" becomes "ja-JP", and "es_419" keeps its numeric area as "es-419". An
        // unrecognised region is dropped, so "en_XYZ" becomes "en".
        return isRegionCode (region) ? language.toLowerCase() + "-" + region.toUpperCase()
                                     : language.toLowerCase();
    }

    // Only the first non-empty LANGUAGE entry is used, even if it maps to the fallback. For
    // example, ":de_DE:fr" gives "de-DE". Without such an entry, the first non-empty variable
    // among LC_ALL, LC_MESSAGES and LANG decides.
    juce::String tagFromEnvironment (const VariableLookup& lookup)
    {
        // LANGUAGE lists the user's languages in order of preference.
        for (const auto& entry : juce::StringArray::fromTokens (lookup ("LANGUAGE"), ":", {}))
            if (entry.isNotEmpty())
                return tagFromLocaleName (entry);

        for (auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            const auto value = lookup (variable);

            if (value.isNotEmpty())
                return tagFromLocaleName (value);
        }

        return fallbackTag;
    }

    juce::String getDisplayLanguage()
    {
       #if JUCE_LINUX || JUCE_BSD
        // An unset variable reads as empty and so falls through to the next one.
        return tagFromEnvironment ([] (const char* name) { return juce::SystemStats::getEnvironmentVariable (name, {}); });
       #else
        // This answer is returned as JUCE gives it, without the normalising applied on Linux.
        return juce::SystemStats::getDisplayLanguage();
       #endif
    }
}
