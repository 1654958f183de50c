#include "editor/EditorEnvironment.h"

#include "editor/EditorButtons.h"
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
    // What a character draws in a typeface: its outline and how far it moves the pen.
    struct GlyphShape
    {
        juce::String outline;
        float advance = 0.0f;
    };

    static GlyphShape shapeOf (juce::Typeface& typeface, juce::juce_wchar character)
    {
        juce::Path path;
        typeface.getOutlineForGlyph ((int) character, path);
        return { path.toString(), typeface.getStringWidth (juce::String::charToString (character)) };
    }

    // Characters drawn as empty space: Unicode's space separators, tab and the
    // zero-width spaces. iswspace cannot tell: in the C locale it knows ASCII only.
    static bool isBlank (juce::juce_wchar c)
    {
        return c == ' ' || c == '\t' || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b)
            || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
    }

    static bool drawsOwnGlyph (const GlyphShape& shape, const GlyphShape& missing, juce::juce_wchar character)
    {
        // A blank character legitimately has no outline; where the missing-glyph shape
        // is blank too, only the advance tells them apart.
        if (isBlank (character))
            return shape.outline.isEmpty() && (missing.outline.isNotEmpty() || shape.advance != missing.advance);

        return shape.outline.isNotEmpty() && shape.outline != missing.outline;
    }

    bool typefaceHasGlyphsFor (const juce::String& typefaceName, const juce::String& text)
    {
        auto typeface = juce::Font (typefaceName, 16.0f, juce::Font::plain).getTypefacePtr();

        if (typeface == nullptr || typeface->getName() != typefaceName)
            return false;

        // A character no font maps: whatever it draws is the missing-glyph shape.
        const auto missing = shapeOf (*typeface, (juce::juce_wchar) 0x10fffd);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto character = p.getAndAdvance();

            // Line breaks only start a new line.
            if (character == '\n' || character == '\r')
                continue;

            if (! drawsOwnGlyph (shapeOf (*typeface, character), missing, character))
                return false;
        }

        return true;
    }

    static juce::String firstInstalledWithGlyphs (const juce::String& preferred,
                                                  std::initializer_list<const char*> standIns,
                                                  const juce::String& text)
    {
        const auto installed = juce::Font::findAllTypefaceNames();

        if (installed.contains (preferred))
            return preferred;

        for (auto* name : standIns)
            if (installed.contains (name) && typefaceHasGlyphsFor (name, text))
                return name;

        return {};
    }

    juce::String defaultTypefaceForLanguage (const juce::String& displayLanguage)
    {
        // Whatever stands in must draw everything the dialogs show, Latin included. The
        // stand-ins are listed only with a proportional Latin, as the Windows faces have.
        const auto dialogText = dialogTextsFor (displayLanguage).all().joinIntoString ({});

        // The dialogs stay English, but the face becomes the default for a reader of
        // simplified Chinese, so it must draw that too.
        if (displayLanguage.startsWith ("zh"))
            return firstInstalledWithGlyphs ("Microsoft YaHei UI",
                                             { "Noto Sans CJK SC", "Noto Sans SC", "Source Han Sans SC", "LXGW WenKai" },
                                             // "简体中文设置"
                                             dialogText + juce::String (juce::CharPointer_UTF8 ("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87\xe8\xae\xbe\xe7\xbd\xae")));

        if (displayLanguage.startsWith ("ja"))
            return firstInstalledWithGlyphs ("Meiryo UI",
                                             { "Noto Sans CJK JP", "Noto Sans JP", "Source Han Sans JP",
                                               "IPAexGothic", "IPAPGothic", "VL PGothic", "TakaoPGothic" },
                                             dialogText);

        return {};
    }
}
