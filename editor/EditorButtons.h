#pragma once

#include <juce_core/juce_core.h>

// The texts of the two dialogs that the logo and the update badge open: the About
// window and the update prompt. The dialogs show exactly these, and the typeface
// choice checks them.
struct DialogTexts
{
    juce::String aboutTitle, aboutMessage, aboutButton;
    juce::String updateTitle, updateMessage, acceptButton, declineButton;

    juce::StringArray all() const;
};

// Japanese for a display language beginning with "ja" (lower case only), English
// for any other.
DialogTexts dialogTextsFor (const juce::String& displayLanguage);
