/*
 * Checks how SystemLanguage::tagFromEnvironment turns gettext-style locale variables into a
 * language tag, feeding it a lookup over a fixed map instead of the process environment. A second
 * test checks that EditorEnvironment reads the real environment until a replacement language
 * source is installed.
 */
#include <gtest/gtest.h>

#include "editor/EditorEnvironment.h"
#include "editor/SystemLanguage.h"
#include "testsupport/ScopedEnvironmentVariable.h"

#include <map>
#include <string>

namespace
{
    using Variables = std::map<std::string, std::string>;

    juce::String tagFor (const Variables& variables)
    {
        // A variable missing from the map reads as an empty string, which the cases treat the same
        // as one that is set but empty.
        return SystemLanguage::tagFromEnvironment ([&variables] (const char* name)
        {
            const auto found = variables.find (name);
            return found != variables.end() ? juce::String (found->second) : juce::String();
        });
    }
}

TEST (SystemLanguage, GettextVariablesGiveATag)
{
    struct Case
    {
        Variables variables;
        const char* tag;
    };

    // Encoding suffixes after '.' and modifiers after '@' are dropped, case becomes lower for the
    // language and upper for the region, and an empty first LANGUAGE entry is passed over for the
    // next one.
    const Case cases[] =
    {
        { { { "LANG", "ja_JP.UTF-8" } },                                     "ja-JP" },
        { { { "LANG", "zh_CN" } },                                           "zh-CN" },
        { { { "LANG", "zh_TW.Big5" } },                                      "zh-TW" },
        { { { "LANG", "de_DE@euro" } },                                      "de-DE" },
        { { { "LANG", "en_US.UTF-8" } },                                     "en-US" },
        { { { "LANG", "JA_jp" } },                                           "ja-JP" },
        { { { "LANG", "es_419.UTF-8" } },                                    "es-419" },
        { { { "LANG", "ast_ES.UTF-8" } },                                    "ast-ES" },
        { { { "LANG", "ja" } },                                              "ja" },
        // LANGUAGE comes first, and only its first entry counts.
        { { { "LANGUAGE", "ja:en" }, { "LANG", "de_DE.UTF-8" } },            "ja" },
        { { { "LANGUAGE", "pt_BR:pt" }, { "LC_ALL", "ja_JP.UTF-8" } },       "pt-BR" },
        { { { "LANGUAGE", ":zh_CN" } },                                      "zh-CN" },
        // Then LC_ALL, LC_MESSAGES, LANG; an empty variable counts as unset.
        { { { "LC_ALL", "fr_FR.UTF-8" }, { "LC_MESSAGES", "ja_JP" }, { "LANG", "zh_CN" } }, "fr-FR" },
        { { { "LC_MESSAGES", "zh_CN.UTF-8" }, { "LANG", "en_US.UTF-8" } },   "zh-CN" },
        { { { "LANGUAGE", "" }, { "LC_ALL", "" }, { "LANG", "ja_JP.UTF-8" } }, "ja-JP" },
        // The C locale is English, and it hides the variables after it.
        { { { "LANG", "C" } },                                               "en" },
        { { { "LANG", "POSIX" } },                                           "en" },
        { { { "LANG", "C.UTF-8" } },                                         "en" },
        { { { "LC_ALL", "C.UTF-8" }, { "LANG", "ja_JP.UTF-8" } },            "en" },
        // Nothing set, or nothing usable.
        { {},                                                                "en" },
        { { { "LANGUAGE", "" }, { "LC_ALL", "" }, { "LC_MESSAGES", "" }, { "LANG", "" } }, "en" },
        { { { "LANG", "_JP.UTF-8" } },                                       "en" },
    };

    for (const auto& c : cases)
    {
        std::string trace;

        // std::map iterates in name order, so the trace lists the variables alphabetically rather
        // than in lookup precedence.
        for (const auto& [name, value] : c.variables)
            trace += name + "=\"" + value + "\" ";

        SCOPED_TRACE (trace);
        EXPECT_EQ (tagFor (c.variables), c.tag);
    }
}

TEST (SystemLanguage, EditorReadsTheProcessEnvironmentUnlessATestReplacesIt)
{
   #if JUCE_LINUX || JUCE_BSD
    // Sets the real variable only for this scope, and its first entry, ja_JP, gives ja-JP.
    const TestSupport::ScopedEnvironmentVariable language ("LANGUAGE", "ja_JP:en");
    EXPECT_EQ (EditorEnvironment::getDisplayLanguage(), "ja-JP");
   #endif

    // An installed source takes precedence over the environment.
    EditorEnvironment::setDisplayLanguageSource ([] { return juce::String ("zh-CN"); });
    EXPECT_EQ (EditorEnvironment::getDisplayLanguage(), "zh-CN");
    // Passing nullptr removes the replacement again.
    EditorEnvironment::setDisplayLanguageSource (nullptr);
}
