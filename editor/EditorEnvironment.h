#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The places where the editor asks the operating system something: the display
// language (typeface and dialog language), the installed typefaces and opening a
// web page. Tests replace the language and the browser so that no test depends on
// the machine's locale or ever starts a browser.
namespace EditorEnvironment
{
    using DisplayLanguageSource = juce::String (*)();
    using BrowserLauncher = bool (*) (const juce::URL&);

    // A tag such as "ja-JP" (see SystemLanguage), or what the test seam answers.
    juce::String getDisplayLanguage();
    bool openInBrowser (const juce::URL& url);

    // Pass nullptr to go back to the system's own.
    void setDisplayLanguageSource (DisplayLanguageSource source);
    void setBrowserLauncher (BrowserLauncher launcher);

    // The default sans-serif typeface for a display language: "Microsoft YaHei UI"
    // for "zh…", "Meiryo UI" for "ja…" (case-sensitive prefixes), empty for any other
    // language (keep the current default). Where that Windows typeface is missing, an
    // installed stand-in with a proportional Latin takes its place, but only one that
    // draws every character of the language's dialogs (and, for Chinese, simplified
    // Chinese); with none, empty.
    juce::String defaultTypefaceForLanguage (const juce::String& displayLanguage);

    // True when the typeface draws every character of the text with a glyph of its
    // own rather than its missing-glyph shape. Blank characters count when the face
    // maps them (they have no outline); line breaks draw nothing and are skipped.
    bool typefaceHasGlyphsFor (const juce::String& typefaceName, const juce::String& text);
}
