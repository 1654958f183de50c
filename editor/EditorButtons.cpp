/*
 * Routes the editor's button clicks and runs its two dialogs. The logo and the badge open the
 * update prompt when the processor reports a newer version, and the About window otherwise.
 * Declining the prompt leads on to About, while accepting opens the maker's home page. Hold-reset
 * buttons call straight into the processor, and toggles are written to their parameters inside
 * change gestures. The editor owns each dialog through a unique_ptr member and only hides it on
 * close. Each close callback holds SafePointers to the editor and the window, and acts only while
 * that window is still the member's current one.
 */
#include "editor/TarnwickAudioProcessorEditor.h"

#include "editor/EditorButtons.h"
#include "editor/EditorEnvironment.h"
#include "processor/MakerWebsite.h"
#include "processor/ParameterAssignment.h"

namespace
{
    using EditorPointer = juce::Component::SafePointer<TarnwickAudioProcessorEditor>;
    using WindowPointer = juce::Component::SafePointer<juce::AlertWindow>;

    // The literals below are UTF-8 bytes; without this decoding the Japanese text would not come
    // out as the intended characters.
    juce::String utf8 (const char* text)
    {
        return juce::String (juce::CharPointer_UTF8 (text));
    }

    constexpr const char* productName = JucePlugin_Name;
    constexpr const char* versionString = JucePlugin_VersionString;
    constexpr const char* makerName = "QUORVEL-AUDIO";
    constexpr const char* rightsNotice = "Copyright (c) 2026 QUORVEL-AUDIO. All rights reserved.";

    // Only a lower-case "ja" prefix selects Japanese; everything else is English.
    bool isJapanese (const juce::String& displayLanguage)
    {
        return displayLanguage.startsWith ("ja");
    }

    // Focus goes to the window itself rather than to its first button, so Return only
    // answers a dialog with a single button (AlertWindow's own rule) and cannot pick
    // "Yes" in the update prompt by accident.
    void showModal (juce::AlertWindow& window, juce::ModalComponentManager::Callback* callback)
    {
        window.setWantsKeyboardFocus (true);
        // The last argument keeps JUCE from deleting the window on dismissal, because the editor's
        // unique_ptr already owns it.
        window.enterModalState (true, callback, false);
        window.grabKeyboardFocus();
    }

    void writeSwitch (juce::AudioParameterBool& parameter, bool state)
    {
        // Hosts get a gesture for every click, even when the state already matches.
        parameter.beginChangeGesture();
        ParameterAssignment::assign (parameter, state);
        parameter.endChangeGesture();
    }

    // Leaves the window alive but hidden. It is deleted only when a new dialog of the same kind
    // replaces it, or when the editor goes.
    void hideWindow (juce::AlertWindow* window, int result)
    {
        if (window != nullptr)
        {
            window->exitModalState (result);
            window->setVisible (false);
        }
    }

    // JUCE still runs a dialog's callback (with 0) when the dialog is deleted: with the
    // editor closed, or when a newer dialog of the same kind replaced it. Either way
    // the callback must leave the editor and the browser alone.
    bool isCurrentDialog (const EditorPointer& editor, const WindowPointer& window,
                          std::unique_ptr<juce::AlertWindow> TarnwickAudioProcessorEditor::* member)
    {
        // The pointer-to-member lets one check serve both aboutWindow and updatePromptWindow. A
        // replaced window's SafePointer is already null, so its late callback fails here.
        return editor != nullptr && window != nullptr
            && ((*editor).*member).get() == window.getComponent();
    }

    struct AboutWindowClosed
    {
        EditorPointer editor;
        WindowPointer window;

        void operator() (int result) const
        {
            if (isCurrentDialog (editor, window, &TarnwickAudioProcessorEditor::aboutWindow))
                editor->closeAboutWindow (result);
        }
    };

    // Carries a copy of the texts so that declining can open About in the same language as the
    // prompt.
    struct UpdatePromptClosed
    {
        EditorPointer editor;
        WindowPointer window;
        DialogTexts texts;

        void operator() (int result) const
        {
            if (isCurrentDialog (editor, window, &TarnwickAudioProcessorEditor::updatePromptWindow))
                editor->handleUpdatePromptResult (result, texts);
        }
    };
}

// The typeface check joins these to test that a face can draw every character the dialogs show.
juce::StringArray DialogTexts::all() const
{
    return { aboutTitle, aboutMessage, aboutButton, updateTitle, updateMessage, acceptButton, declineButton };
}

DialogTexts dialogTextsFor (const juce::String& displayLanguage)
{
    const bool japanese = isJapanese (displayLanguage);

    DialogTexts texts;
    // In English this gives "About " followed by the plug-in name.
    texts.aboutTitle = japanese ? productName + utf8 ("について") : "About " + juce::String (productName);

    const juce::String credits[] =
    {
        (japanese ? utf8 ("サウンドデザイン : ") : juce::String ("Sound design : ")) + makerName,
        (japanese ? utf8 ("UIデザイン : ")       : juce::String ("UI Design : "))    + makerName,
        (japanese ? utf8 ("開発 : ")             : juce::String ("Development : "))  + makerName,
        (japanese ? utf8 ("販売 : ")             : juce::String ("Distribute : "))   + makerName,
    };

    // The message becomes the version, a blank line, four credit lines, a blank line and the
    // rights notice.
    texts.aboutMessage << "Version:" << versionString << "\n" << "\n";

    for (const auto& line : credits)
        texts.aboutMessage << line << "\n";

    texts.aboutMessage << "\n" << rightsNotice;
    // The spaces pad the single button's label.
    texts.aboutButton = "  OK  ";

    texts.updateTitle = japanese ? utf8 ("新しいバージョンの") + productName + utf8 ("がリリースされています")
                                 : "New " + juce::String (productName) + " is released";
    texts.updateMessage = japanese ? utf8 ("Webサイトから新しいバージョンを入手しますか？ ")
                                   : juce::String ("Do you want to get the new version ? ");
    texts.acceptButton = japanese ? utf8 ("はい") : juce::String ("Yes, open the webpage");
    texts.declineButton = japanese ? utf8 ("いいえ") : juce::String ("No, check later");
    return texts;
}

void TarnwickAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == &aboutButton || button == &notificationButton)
    {
        const auto texts = dialogTextsFor (EditorEnvironment::getDisplayLanguage());

        // While an update is pending, both the logo and the badge go through the prompt first.
        if (processorRef.updateAvailable.load())
            showUpdatePrompt (texts);
        else
            showAboutWindow (texts);

        return;
    }

    if (button == &inputHoldResetButton)
    {
        processorRef.resetInputPeakHold();
        return;
    }

    if (button == &outputHoldResetButton)
    {
        processorRef.resetOutputPeakHold();
        return;
    }

    if (button == &gainReductionHoldResetButton)
    {
        processorRef.resetGainReductionHold();
        return;
    }

    // Any button with no parameter behind it stops here.
    auto* parameter = getParameterForButton (button);

    if (parameter == nullptr)
        return;

    // Enable is written whatever its current state, because it is the switch that unlocks the
    // others.
    if (button == enableButton)
    {
        writeSwitch (*parameter, enableButton->getToggleState());
        return;
    }

    if (button == sideChainButton || button == msButton || button == autoReleaseButton || button == limitButton)
    {
        // Mode switches are locked while the plug-in is bypassed; the timer puts the
        // flipped toggle back.
        if (! enableButton->getToggleState())
            return;

        writeSwitch (*parameter, button->getToggleState());
    }
}

void TarnwickAudioProcessorEditor::showAboutWindow (const DialogTexts& texts)
{
    // Assigning a new window deletes any earlier About window. JUCE then runs that window's
    // callback with 0, and isCurrentDialog rejects it.
    aboutWindow = std::make_unique<juce::AlertWindow> (texts.aboutTitle, juce::String(),
                                                       juce::MessageBoxIconType::NoIcon, nullptr);
    aboutWindow->addButton (texts.aboutButton, 1, juce::KeyPress(), juce::KeyPress());
    aboutWindow->setMessage (texts.aboutMessage);
    showModal (*aboutWindow, juce::ModalCallbackFunction::create (AboutWindowClosed { this, aboutWindow.get() }));
}

void TarnwickAudioProcessorEditor::showUpdatePrompt (const DialogTexts& texts)
{
    updatePromptWindow = std::make_unique<juce::AlertWindow> (texts.updateTitle, texts.updateMessage,
                                                              juce::MessageBoxIconType::WarningIcon, nullptr);
    // Result 1 means accept and 2 means decline. Neither button has a key shortcut.
    updatePromptWindow->addButton (texts.acceptButton, 1, juce::KeyPress(), juce::KeyPress());
    updatePromptWindow->addButton (texts.declineButton, 2, juce::KeyPress(), juce::KeyPress());
    showModal (*updatePromptWindow, juce::ModalCallbackFunction::create (
                                        UpdatePromptClosed { this, updatePromptWindow.get(), texts }));
}

void TarnwickAudioProcessorEditor::closeAboutWindow (int result)
{
    hideWindow (aboutWindow.get(), result);
}

// The About texts are those of the click that opened the prompt.
void TarnwickAudioProcessorEditor::handleUpdatePromptResult (int result, const DialogTexts& texts)
{
    // The prompt is hidden first so that About, when it follows, appears alone.
    hideWindow (updatePromptWindow.get(), result);

    // Any result other than 1, including 2, shows About.
    if (result == 1)
        EditorEnvironment::openInBrowser (juce::URL (MakerWebsite::getHomePageAddress()));
    else
        showAboutWindow (texts);
}
