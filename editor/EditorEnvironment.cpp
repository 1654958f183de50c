#include "editor/EditorEnvironment.h"

namespace EditorEnvironment
{
    static DisplayLanguageSource displayLanguageSource = nullptr;
    static BrowserLauncher browserLauncher = nullptr;

    juce::String getDisplayLanguage()
    {
        return displayLanguageSource != nullptr ? displayLanguageSource()
                                                : juce::SystemStats::getDisplayLanguage();
    }

    bool openInBrowser (const juce::URL& url)
    {
        return browserLauncher != nullptr ? browserLauncher (url) : url.launchInDefaultBrowser();
    }

    void setDisplayLanguageSource (DisplayLanguageSource source)  { displayLanguageSource = source; }
    void setBrowserLauncher (BrowserLauncher launcher)            { browserLauncher = launcher; }
}
