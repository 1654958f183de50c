#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The user's first preferred interface language as a tag, language in lower case and
// region in upper case, the way Windows reports it ("ja-JP", "zh-CN", "en"). JUCE 7
// on Linux answers with names ("Japanese-Japan") instead, which no tag test matches.
namespace SystemLanguage
{
    // The value of an environment variable; empty when it is unset.
    using VariableLookup = std::function<juce::String (const char* name)>;

    // The language gettext would use: the first entry of LANGUAGE (a colon-separated
    // list), else LC_ALL, LC_MESSAGES, LANG; an empty variable counts as unset. The
    // locale "C" or "POSIX", and no setting at all, mean "en".
    juce::String tagFromEnvironment (const VariableLookup& lookup);

    // On Linux the tag from this process's environment; elsewhere JUCE's answer.
    juce::String getDisplayLanguage();
}
