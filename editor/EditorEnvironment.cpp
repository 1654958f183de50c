#include "editor/EditorEnvironment.h"

#include "editor/SystemLanguage.h"

namespace EditorEnvironment
{
    static DisplayLanguageSource displayLanguageSource = nullptr;
    static BrowserLauncher browserLauncher = nullptr;

    juce::String getDisplayLanguage()
    {
        return displayLanguageSource != nullptr ? displayLanguageSource()
                                                : SystemLanguage::getDisplayLanguage();
    }

    bool openInBrowser (const juce::URL& url)
    {
        return browserLauncher != nullptr ? browserLauncher (url) : url.launchInDefaultBrowser();
    }

    void setDisplayLanguageSource (DisplayLanguageSource source)  { displayLanguageSource = source; }
    void setBrowserLauncher (BrowserLauncher launcher)            { browserLauncher = launcher; }

    //==============================================================================
    static juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
    {
        juce::Path path;
        typeface.getOutlineForGlyph ((int) character, path);
        return path.toString();
    }

    bool typefaceHasGlyphsFor (const juce::String& typefaceName, const juce::String& text)
    {
        auto typeface = juce::Font (typefaceName, 16.0f, juce::Font::plain).getTypefacePtr();

        if (typeface == nullptr || typeface->getName() != typefaceName)
            return false;

        // A character no font maps: whatever it draws is the missing-glyph shape.
        const auto missing = outlineOf (*typeface, (juce::juce_wchar) 0x10fffd);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto outline = outlineOf (*typeface, p.getAndAdvance());

            if (outline.isEmpty() || outline == missing)
                return false;
        }

        return true;
    }

    static juce::String firstInstalledWithGlyphs (const juce::String& preferred,
                                                  std::initializer_list<const char*> standIns,
                                                  const juce::String& sampleText)
    {
        const auto installed = juce::Font::findAllTypefaceNames();

        if (installed.contains (preferred))
            return preferred;

        for (auto* name : standIns)
            if (installed.contains (name) && typefaceHasGlyphsFor (name, sampleText))
                return name;

        return preferred;
    }

    juce::String defaultTypefaceForLanguage (const juce::String& displayLanguage)
    {
        if (displayLanguage.startsWith ("zh"))
            return firstInstalledWithGlyphs ("Microsoft YaHei UI",
                                             { "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                                               "WenQuanYi Zen Hei", "Droid Sans Fallback" },
                                             juce::CharPointer_UTF8 ("\xe4\xb8\xad\xe6\x96\x87\xe8\xae\xbe\xe7\xbd\xae"));

        if (displayLanguage.startsWith ("ja"))
            return firstInstalledWithGlyphs ("Meiryo UI",
                                             { "Noto Sans CJK JP", "Source Han Sans JP", "IPAexGothic", "IPAGothic",
                                               "TakaoPGothic", "VL PGothic", "WenQuanYi Micro Hei", "Droid Sans Fallback" },
                                             juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\x8b\xe3\x81\xaa\xe3\x82\xab\xe3\x83\x8a"));

        return {};
    }
}
