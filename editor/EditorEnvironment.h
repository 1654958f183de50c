#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The two places where the editor asks the operating system something: the display
// language (typeface and dialog language) and opening a web page. Tests replace
// them so that no test depends on the machine's locale or ever starts a browser.
namespace EditorEnvironment
{
    using DisplayLanguageSource = juce::String (*)();
    using BrowserLauncher = bool (*) (const juce::URL&);

    juce::String getDisplayLanguage();
    bool openInBrowser (const juce::URL& url);

    // Pass nullptr to go back to the system's own.
    void setDisplayLanguageSource (DisplayLanguageSource source);
    void setBrowserLauncher (BrowserLauncher launcher);
}
