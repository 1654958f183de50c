/*
 * Drives the editor's buttons through an EditorUnderTest and checks what the host and the user
 * would see: parameter gestures recorded by HostRecorder, peak-hold resets, and the About and
 * update-prompt alert windows with their texts, keys and lifetimes. SetUp installs two seams in
 * EditorEnvironment. One reads the display language from a static string that each test can
 * overwrite, and the other is a browser launcher that only appends URLs to a list. Clicks and key
 * presses are followed by runMessageLoop so that asynchronous modal callbacks have run before
 * anything is checked. UpdatePromptTest first waits until the processor's own update check against
 * a loopback server has set updateAvailable.
 */
#include <gtest/gtest.h>

#include "editor/EditorButtons.h"
#include "editor/EditorEnvironment.h"
#include "editor/tests/EditorUnderTest.h"
#include "testsupport/LoopbackHttpServer.h"

#include <memory>
#include <string>
#include <vector>

using EditorTests::EditorUnderTest;
using EditorTests::runMessageLoop;

namespace
{
    //==============================================================================
    // Seams: the display language the editor sees, and a browser that only records.

    juce::String& fakeDisplayLanguage()
    {
        // A function-local static, so every test shares one value that SetUp resets to en-US. The
        // seam reads it at each call, so a test can change the language after the editor already
        // exists.
        static juce::String language { "en-US" };
        return language;
    }

    std::vector<juce::String>& browserLaunches()
    {
        // Grows during a test and is cleared in SetUp; every emptiness check on launches relies on
        // that clearing.
        static std::vector<juce::String> launches;
        return launches;
    }

    // Matches the seam's function signature and returns the fake language as it stands at the
    // moment the editor asks.
    juce::String readFakeDisplayLanguage()  { return fakeDisplayLanguage(); }

    bool recordBrowserLaunch (const juce::URL& url)
    {
        // Stores the full URL text including parameters, and reports success so the editor sees
        // the launch as done.
        browserLaunches().push_back (url.toString (true));
        return true;
    }

    //==============================================================================
    // What the host hears from the processor.
    struct HostRecorder : juce::AudioProcessorListener
    {
        // Registers in the constructor and unregisters in the destructor, so a recorder scoped
        // inside a loop body or block only hears events from that scope's clicks.
        explicit HostRecorder (juce::AudioProcessor& p) : processor (p)  { processor.addListener (this); }
        ~HostRecorder() override                                         { processor.removeListener (this); }

        std::string nameOf (int index) const
        {
            // Looks the parameter up by index in the processor's list, with the name cut to at
            // most 100 characters, so events read as the names in switchSetups.
            return processor.getParameters()[index]->getName (100).toStdString();
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // A bool parameter's value is 0 or 1, and 0.5 splits them: for example, a value of 1.0
            // for the first switch gives "Enable on".
            events.push_back (nameOf (index) + (value >= 0.5f ? " on" : " off"));
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ("begin " + nameOf (index));
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ("end " + nameOf (index));
        }

        // Empty because the listener interface requires it; processor-wide changes are not part of
        // any expected event list.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        // Event strings in arrival order; tests compare the whole vector with an Events list, so
        // order and count both matter.
        std::vector<std::string> events;
    };

    using Events = std::vector<std::string>;

    //==============================================================================
    const juce::String englishTitle { "About Tarnwick" };
    // The expected English About text, word for word; its eight-line structure is checked
    // separately in MessageHasEightLinesWithoutATrailingBreak.
    const juce::String englishMessage { "Version:1.0.4\n"
                                        "\n"
                                        "Sound design : QUORVEL-AUDIO\n"
                                        "UI Design : QUORVEL-AUDIO\n"
                                        "Development : QUORVEL-AUDIO\n"
                                        "Distribute : QUORVEL-AUDIO\n"
                                        "\n"
                                        "Copyright (c) 2026 QUORVEL-AUDIO. All rights reserved." };

    // fromUTF8 makes the bytes of the literal decode as UTF-8, so the comparison with the window's
    // text is between the same characters.
    const juce::String japaneseTitle = juce::String::fromUTF8 ("Tarnwickについて");
    const juce::String japaneseMessage = juce::String::fromUTF8 ("Version:1.0.4\n"
                                                                 "\n"
                                                                 "サウンドデザイン : QUORVEL-AUDIO\n"
                                                                 "UIデザイン : QUORVEL-AUDIO\n"
                                                                 "開発 : QUORVEL-AUDIO\n"
                                                                 "販売 : QUORVEL-AUDIO\n"
                                                                 "\n"
                                                                 "Copyright (c) 2026 QUORVEL-AUDIO. All rights reserved.");

    // JUCE keeps an alert window's text in its accessible description, after the title.
    juce::String messageOf (const juce::AlertWindow& window)
    {
        // Worked example: name "About Tarnwick" and description "About Tarnwick. Version:1.0.4..."
        // yield "Version:1.0.4...". The marker itself is dropped, the match is case-sensitive, and
        // the result is empty when the marker is not found.
        return window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false);
    }

    juce::StringArray buttonTextsOf (const juce::AlertWindow& window)
    {
        juce::StringArray texts;

        // Only TextButton children count, taken in the window's child order, so an expected
        // StringArray checks both the labels and their order.
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());

        return texts;
    }

    bool isOpen (const juce::AlertWindow* window)
    {
        // A window counts as open only while it is both shown and the current modal component.
        // Null counts as closed, so tests can pass a member that may not exist.
        return window != nullptr && window->isVisible() && window->isCurrentlyModal();
    }

    void pressKey (juce::AlertWindow& window, int keyCode)
    {
        // An ASSERT in a void helper returns only from this helper. The key goes through the
        // window's desktop peer, so the window must already be on the desktop.
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        // Gives the modal manager time to deliver the dialog's asynchronous callback before the
        // caller reads the result.
        runMessageLoop (50);
    }

    // Records the result that a dialog's modal state ends with.
    int* watchResult (juce::AlertWindow& window)
    {
        // -1 means no result yet, distinct from the 0, 1 and 2 that the dialogs end with in these
        // tests.
        auto result = std::make_shared<int> (-1);
        juce::ModalComponentManager::getInstance()->attachCallback (
            &window, juce::ModalCallbackFunction::create ([result] (int r) { *result = r; }));
        // The callback's copy of the shared_ptr dies with the callback. This static list keeps
        // each int alive so that the raw pointer handed back stays valid.
        static std::vector<std::shared_ptr<int>> keepAlive;
        keepAlive.push_back (result);
        return result.get();
    }

    //==============================================================================
    class EditorButtonsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Reset first, because the fake language is static and an earlier test may have left
            // another value in it.
            fakeDisplayLanguage() = "en-US";
            EditorEnvironment::setDisplayLanguageSource (readFakeDisplayLanguage);
            // Stays installed: no callback of any test may reach a real browser.
            EditorEnvironment::setBrowserLauncher (recordBrowserLaunch);
            // Cleared so that each test's checks on browser launches see only its own clicks.
            browserLaunches().clear();
        }

        void TearDown() override
        {
            // Lets pending modal callbacks and deletions finish while the fake language source is
            // still installed.
            runMessageLoop (20);
            EditorEnvironment::setDisplayLanguageSource (nullptr);
        }

        static void click (juce::Button& button)
        {
            // triggerClick delivers the click asynchronously, so the loop must run before the test
            // looks at toggles or parameters.
            button.triggerClick();
            runMessageLoop (30);
        }

        static int desktopWindowCount()
        {
            // Counts top-level desktop components; each modal dialog adds one, and the closing
            // tests compare the count before and after.
            return juce::Desktop::getInstance().getNumComponents();
        }
    };

    //==============================================================================
    struct SwitchSetup
    {
        const char* name;
        // Pointers to members let one table drive all five switches on whichever editor and
        // processor the fixture holds.
        juce::ToggleButton* TarnwickAudioProcessorEditor::* button;
        juce::AudioParameterBool* TarnwickAudioProcessor::* parameter;
    };

    // Entry 0 is Enable. The tests treat it as the master switch that the other four depend on.
    const SwitchSetup switchSetups[] =
    {
        { "Enable",       &TarnwickAudioProcessorEditor::enableButton,      &TarnwickAudioProcessor::enableParam },
        { "Side Chain",   &TarnwickAudioProcessorEditor::sideChainButton,   &TarnwickAudioProcessor::sideChainParam },
        { "M/S",          &TarnwickAudioProcessorEditor::msButton,          &TarnwickAudioProcessor::msParam },
        { "Auto Release", &TarnwickAudioProcessorEditor::autoReleaseButton, &TarnwickAudioProcessor::autoReleaseParam },
        { "Limit",        &TarnwickAudioProcessorEditor::limitButton,       &TarnwickAudioProcessor::limitParam },
    };

    class SwitchClickTest : public EditorButtonsTest
    {
    protected:
        // Parameter and switch in the same state, as after a timer tick.
        void setSwitch (const SwitchSetup& s, bool toggleState, bool parameterState)
        {
            (under.editor.get()->*s.button)->setToggleState (toggleState, juce::dontSendNotification);
            *(under.processor.get()->*s.parameter) = parameterState;
        }

        // Member pointers are resolved against the current editor and processor, so these
        // references are only valid while `under` lives.
        juce::ToggleButton& buttonOf (const SwitchSetup& s)          { return *(under.editor.get()->*s.button); }
        juce::AudioParameterBool& parameterOf (const SwitchSetup& s) { return *(under.processor.get()->*s.parameter); }

        // One editor and processor pair per test, shared by every loop iteration, which is why
        // each iteration sets its switches again first.
        EditorUnderTest under;
    };

    TEST_F (SwitchClickTest, ClickWritesTheSwitchStateInsideAGesture)
    {
        // Each iteration starts with Enable on, so that mode switches accept clicks, and with the
        // tested switch on, so that the first click turns it off.
        for (const auto& s : switchSetups)
        {
            SCOPED_TRACE (s.name);
            // Without Enable on, clicks on the other four write nothing. When s is Enable itself,
            // the next call simply repeats this one.
            setSwitch (switchSetups[0], true, true);
            setSwitch (s, true, true);

            // Created after setSwitch, so the direct parameter writes above are not recorded.
            HostRecorder host (*under.processor);
            click (buttonOf (s));
            EXPECT_FALSE (parameterOf (s).get());
            click (buttonOf (s));
            EXPECT_TRUE (parameterOf (s).get());

            const std::string n = s.name;
            // Each click is one begin, value, end triple: the first click turns the switch off and
            // the second turns it back on.
            EXPECT_EQ (host.events, (Events { "begin " + n, n + " off", "end " + n, "begin " + n, n + " on", "end " + n }));
        }
    }

    TEST_F (SwitchClickTest, GestureEvenWhenTheParameterAlreadyHasTheState)
    {
        for (const auto& s : switchSetups)
        {
            SCOPED_TRACE (s.name);
            setSwitch (switchSetups[0], true, true);
            // The click flips the switch to off, which the parameter already is.
            setSwitch (s, true, false);

            HostRecorder host (*under.processor);
            click (buttonOf (s));

            const std::string n = s.name;
            // No value event appears because the parameter already held false, yet the click is
            // still wrapped in a begin and end pair.
            EXPECT_EQ (host.events, (Events { "begin " + n, "end " + n }));
            EXPECT_FALSE (parameterOf (s).get());
        }
    }

    TEST_F (SwitchClickTest, ModeSwitchesFollowTheEnableSwitchNotItsParameter)
    {
        // Starts at 1 to skip Enable, which gets its own check after the loop.
        for (size_t i = 1; i < std::size (switchSetups); ++i)
        {
            const auto& s = switchSetups[i];
            SCOPED_TRACE (s.name);

            // Enable switch off (its parameter still on): nothing is written.
            setSwitch (switchSetups[0], false, true);
            setSwitch (s, false, false);
            {
                // The block limits this recorder to the single click, so parameter writes made by
                // the next setSwitch calls are not recorded.
                HostRecorder host (*under.processor);
                click (buttonOf (s));
                // When the Enable button is off there is no gesture at all, not even an empty
                // begin and end.
                EXPECT_TRUE (host.events.empty());
                EXPECT_FALSE (parameterOf (s).get());
            }

            // Enable switch on (its parameter off): the click is written.
            setSwitch (switchSetups[0], true, false);
            setSwitch (s, false, false);
            {
                HostRecorder host (*under.processor);
                click (buttonOf (s));
                const std::string n = s.name;
                // Enable's parameter is off here, so only the Enable button's toggle state decides
                // whether the click is written.
                EXPECT_EQ (host.events, (Events { "begin " + n, n + " on", "end " + n }));
            }
        }

        // The Enable switch itself always works.
        setSwitch (switchSetups[0], false, false);
        // With the Enable button and its parameter both off, a click still turns Enable on;
        // nothing gates it.
        click (buttonOf (switchSetups[0]));
        EXPECT_TRUE (parameterOf (switchSetups[0]).get());
    }

    TEST_F (SwitchClickTest, ButtonsThatAreNotTheEditorsSwitchesWriteNothing)
    {
        HostRecorder host (*under.processor);

        // The strangers share names with editor controls, so buttonClicked must tell buttons apart
        // by identity, not by name.
        juce::ToggleButton sameNameAsEnable ("Enable"), sameNameAsKnob ("HPF"), unnamed;

        for (auto* stranger : { &sameNameAsEnable, &sameNameAsKnob, &unnamed })
            under.editor->buttonClicked (stranger);

        EXPECT_TRUE (host.events.empty());
        // None of the strangers opens the About window either.
        EXPECT_EQ (under.editor->aboutWindow.get(), nullptr);
    }

    TEST_F (SwitchClickTest, HoldResetAreasResetTheirHold)
    {
        struct HoldCase
        {
            juce::Button* button;
            std::atomic<double>* hold;
            double resetValue;
        };

        auto& p = *under.processor;
        // The reset values differ: both level holds go to 1e-7, and the gain-reduction hold goes
        // to 1.0.
        const HoldCase cases[] =
        {
            { &under.editor->inputHoldResetButton,         &p.inputPeakHold,     1e-7 },
            { &under.editor->outputHoldResetButton,        &p.outputPeakHold,    1e-7 },
            { &under.editor->gainReductionHoldResetButton, &p.gainReductionHold, 1.0  },
        };

        for (const auto& c : cases)
        {
            // All three holds are set to 0.5 first, so a reset is visible as a change and a button
            // that resets the wrong hold is caught.
            for (const auto& other : cases)
                other.hold->store (0.5);

            HostRecorder host (p);
            click (*c.button);

            for (const auto& other : cases)
                EXPECT_EQ (other.hold->load(), &other == &c ? c.resetValue : 0.5);

            // Hold resets touch only the processor's atomics, never a parameter, so the host hears
            // nothing.
            EXPECT_TRUE (host.events.empty());
        }
    }

    //==============================================================================
    class AboutWindowTest : public EditorButtonsTest
    {
    protected:
        EditorUnderTest under;
    };

    TEST_F (AboutWindowTest, TextsFollowTheDisplayLanguage)
    {
        struct LanguageCase { const char* language; bool japanese; };
        // Matching is case-sensitive: "ja" and "ja-JP" pick Japanese, while "JA-jp" gets English.
        // Chinese and empty languages also get the English texts.
        const LanguageCase cases[] = { { "ja-JP", true }, { "ja", true }, { "JA-jp", false }, { "zh-CN", false },
                                       { "zh-TW", false }, { "en-US", false }, { "en", false }, { "", false } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.language);
            fakeDisplayLanguage() = c.language;

            // The logo and the badge do the same.
            for (auto* button : { &under.editor->aboutButton, &under.editor->notificationButton })
            {
                // Called directly rather than through click, so the window is inspected while it
                // is modal, with no message loop in between.
                under.editor->buttonClicked (button);

                auto* window = under.editor->aboutWindow.get();
                ASSERT_TRUE (isOpen (window));
                // Without an update available, the logo and the badge open only the About window.
                EXPECT_EQ (under.editor->updatePromptWindow.get(), nullptr);
                EXPECT_EQ (window->getName(), c.japanese ? japaneseTitle : englishTitle);
                EXPECT_EQ (messageOf (*window), c.japanese ? japaneseMessage : englishMessage);
                EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::NoIcon);
                // The single button is labelled OK padded with two spaces on each side;
                // triggerButtonClick below must use that exact text.
                EXPECT_EQ (buttonTextsOf (*window), juce::StringArray ("  OK  "));

                // The typeface choice checks exactly what the window shows.
                const auto texts = dialogTextsFor (c.language);
                EXPECT_EQ (juce::StringArray (texts.aboutTitle, texts.aboutMessage, texts.aboutButton),
                           juce::StringArray (window->getName(), messageOf (*window), buttonTextsOf (*window)[0]));

                window->triggerButtonClick ("  OK  ");
                runMessageLoop (50);
                // Both checks follow a message-loop run, because closing completes through the
                // modal callback.
                EXPECT_FALSE (window->isVisible());
                EXPECT_FALSE (window->isCurrentlyModal());
            }
        }
    }

    TEST_F (AboutWindowTest, MessageHasEightLinesWithoutATrailingBreak)
    {
        under.editor->buttonClicked (&under.editor->aboutButton);
        const auto lines = juce::StringArray::fromLines (messageOf (*under.editor->aboutWindow));

        ASSERT_EQ (lines.size(), 8);
        EXPECT_EQ (lines[0], "Version:1.0.4");
        EXPECT_TRUE (lines[1].isEmpty());
        EXPECT_TRUE (lines[6].isEmpty());
        EXPECT_TRUE (lines[7].startsWith ("Copyright"));
        EXPECT_FALSE (messageOf (*under.editor->aboutWindow).endsWithChar ('\n'));
    }

    TEST_F (AboutWindowTest, ReturnAndEscapeCloseIt)
    {
        struct KeyCase { int keyCode; int result; };

        // Return ends the modal state with 1 and Escape with 0.
        for (const auto& k : { KeyCase { juce::KeyPress::returnKey, 1 }, KeyCase { juce::KeyPress::escapeKey, 0 } })
        {
            // A fresh window for each key, opened after the previous one has closed.
            under.editor->buttonClicked (&under.editor->aboutButton);
            auto* window = under.editor->aboutWindow.get();
            auto* result = watchResult (*window);

            pressKey (*window, k.keyCode);

            EXPECT_EQ (*result, k.result);
            EXPECT_FALSE (window->isVisible());
            EXPECT_FALSE (window->isCurrentlyModal());
        }

        // Neither key may reach the browser launcher.
        EXPECT_TRUE (browserLaunches().empty());
    }

    TEST_F (AboutWindowTest, ASecondRequestReplacesTheFirstWindow)
    {
        under.editor->buttonClicked (&under.editor->aboutButton);
        // A SafePointer turns null when its component is deleted, which is how the replacement is
        // detected.
        juce::Component::SafePointer<juce::AlertWindow> first (under.editor->aboutWindow.get());
        under.editor->buttonClicked (&under.editor->aboutButton);
        runMessageLoop (50);

        // A second request deletes the first window instead of stacking a second one.
        EXPECT_EQ (first.getComponent(), nullptr);
        // The first window's callback (run with 0 as it was deleted) leaves the new one open.
        EXPECT_TRUE (isOpen (under.editor->aboutWindow.get()));

        // Also once the first was closed normally.
        under.editor->aboutWindow->triggerButtonClick ("  OK  ");
        runMessageLoop (50);
        // Points at the closed but not yet replaced window, so the next request must delete it as
        // well.
        first = under.editor->aboutWindow.get();
        under.editor->buttonClicked (&under.editor->aboutButton);
        EXPECT_EQ (first.getComponent(), nullptr);
        EXPECT_TRUE (isOpen (under.editor->aboutWindow.get()));
    }

    TEST_F (EditorButtonsTest, ClosingTheEditorWithTheAboutWindowOpenLeavesNothingBehind)
    {
        // Counted before the editor exists, so the About window and any leftovers are measured
        // against the starting desktop.
        const int windowsBefore = desktopWindowCount();
        {
            EditorUnderTest under;
            under.editor->buttonClicked (&under.editor->aboutButton);
            ASSERT_TRUE (isOpen (under.editor->aboutWindow.get()));
        }
        // A longer run lets deferred deletions and the dialog's callback finish after the editor
        // is gone.
        runMessageLoop (100);

        EXPECT_EQ (desktopWindowCount(), windowsBefore);
        // No modal component may outlive the editor.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (browserLaunches().empty());
    }

    //==============================================================================
    // The processor's own update check, answered 202 by a loopback server, sets
    // updateAvailable: the logo then opens the update prompt.
    class UpdatePromptTest : public EditorButtonsTest
    {
    protected:
        void SetUp() override
        {
            // The base SetUp runs first so the seams are in place before the editor and processor
            // are built.
            EditorButtonsTest::SetUp();
            // The loopback server's address goes to EditorUnderTest, so the processor's update
            // check reaches that server.
            under = std::make_unique<EditorUnderTest> (juce::String (server.getAddress()));

            // Polls for up to 5000 ms in 10 ms steps. For example, a flag set within the first 120
            // ms ends the loop at the check where waited is 120, the thirteenth check.
            for (int waited = 0; waited < 5000 && ! under->processor->updateAvailable.load(); waited += 10)
                runMessageLoop (10);

            // Without the flag, the logo opens only the About window, so every prompt test would
            // test the wrong dialog.
            ASSERT_TRUE (under->processor->updateAvailable.load());
        }

        void TearDown() override
        {
            // Editor and processor go before the base TearDown. The server outlives them because
            // members are destroyed in reverse order of declaration.
            under.reset();
            EditorButtonsTest::TearDown();
        }

        juce::AlertWindow* openPrompt (const juce::String& language)
        {
            // Set before the click, because the prompt's texts, and the About texts reached from
            // it, are fixed at click time.
            fakeDisplayLanguage() = language;
            under->editor->buttonClicked (&under->editor->aboutButton);
            return under->editor->updatePromptWindow.get();
        }

        // Every request gets 202 Accepted, the answer that makes the processor set
        // updateAvailable.
        LoopbackHttpServer server { [] (const std::string&) { return LoopbackHttpServer::response (202, "Accepted"); } };
        std::unique_ptr<EditorUnderTest> under;
    };

    TEST_F (UpdatePromptTest, TextsFollowTheDisplayLanguage)
    {
        struct PromptCase { const char* language; juce::String title, message, accept, decline; };
        const PromptCase cases[] =
        {
            { "en-US", "New Tarnwick is released", "Do you want to get the new version ? ",
              "Yes, open the webpage", "No, check later" },
            { "JA-jp", "New Tarnwick is released", "Do you want to get the new version ? ",
              "Yes, open the webpage", "No, check later" },
            { "ja-JP", juce::String::fromUTF8 ("新しいバージョンのTarnwickがリリースされています"),
              juce::String::fromUTF8 ("Webサイトから新しいバージョンを入手しますか？ "),
              juce::String::fromUTF8 ("はい"), juce::String::fromUTF8 ("いいえ") },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.language);
            auto* prompt = openPrompt (c.language);

            ASSERT_TRUE (isOpen (prompt));
            EXPECT_FALSE (isOpen (under->editor->aboutWindow.get()));
            EXPECT_EQ (prompt->getName(), c.title);
            EXPECT_EQ (messageOf (*prompt), c.message);
            // Unlike the About window, the prompt carries a warning icon.
            EXPECT_EQ (prompt->getAlertType(), juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (buttonTextsOf (*prompt), juce::StringArray (c.accept, c.decline));

            // The typeface choice checks exactly what the prompt shows.
            const auto texts = dialogTextsFor (c.language);
            EXPECT_EQ (juce::StringArray (texts.updateTitle, texts.updateMessage, texts.acceptButton, texts.declineButton),
                       juce::StringArray (c.title, c.message, c.accept, c.decline));

            // The second button leads to the About window in the prompt's language.
            auto* result = watchResult (*prompt);
            prompt->triggerButtonClick (c.decline);
            runMessageLoop (50);

            // Declining ends the modal state with 2 and then opens the About window.
            EXPECT_EQ (*result, 2);
            EXPECT_FALSE (prompt->isVisible());
            ASSERT_TRUE (isOpen (under->editor->aboutWindow.get()));
            // The About window uses the same case-sensitive "ja" prefix rule, so "JA-jp" gets
            // English here too.
            EXPECT_EQ (under->editor->aboutWindow->getName(), juce::String (c.language).startsWith ("ja") ? japaneseTitle : englishTitle);

            // Closed before the next case so that it does not count as open when the next prompt
            // is checked.
            under->editor->aboutWindow->triggerButtonClick ("  OK  ");
            runMessageLoop (50);
        }

        // No case here may launch the browser, including the declines.
        EXPECT_TRUE (browserLaunches().empty());
    }

    TEST_F (UpdatePromptTest, FirstButtonOpensTheHomePageAndNothingElse)
    {
        auto* prompt = openPrompt ("en-US");
        prompt->triggerButtonClick ("Yes, open the webpage");
        runMessageLoop (50);

        // Exactly one launch, and nothing else follows.
        ASSERT_EQ (browserLaunches().size(), 1u);
        EXPECT_EQ (browserLaunches().front(), MakerWebsite::getHomePageAddress());
        // The recorded URL keeps its trailing slash.
        EXPECT_TRUE (browserLaunches().front().endsWith ("/"));
        EXPECT_FALSE (prompt->isVisible());
        // Accepting opens the web page but no About window.
        EXPECT_EQ (under->editor->aboutWindow.get(), nullptr);
    }

    TEST_F (UpdatePromptTest, EscapeShowsTheAboutTextsOfTheClickThatOpenedThePrompt)
    {
        auto* prompt = openPrompt ("ja-JP");
        // Changed after the click: the About window must still be Japanese, the language read when
        // the prompt opened.
        fakeDisplayLanguage() = "en-US";

        auto* result = watchResult (*prompt);
        pressKey (*prompt, juce::KeyPress::escapeKey);

        // Escape ends with 0, yet it still leads to the About window, unlike a prompt that was
        // replaced.
        EXPECT_EQ (*result, 0);
        ASSERT_TRUE (isOpen (under->editor->aboutWindow.get()));
        EXPECT_EQ (under->editor->aboutWindow->getName(), japaneseTitle);
        EXPECT_EQ (messageOf (*under->editor->aboutWindow), japaneseMessage);
        EXPECT_TRUE (browserLaunches().empty());
    }

    TEST_F (UpdatePromptTest, ReturnDoesNothing)
    {
        auto* prompt = openPrompt ("en-US");
        // The prompt ignores Return: it stays modal, no About window opens and nothing is
        // launched.
        pressKey (*prompt, juce::KeyPress::returnKey);

        EXPECT_TRUE (isOpen (prompt));
        EXPECT_EQ (under->editor->aboutWindow.get(), nullptr);
        EXPECT_TRUE (browserLaunches().empty());
    }

    TEST_F (UpdatePromptTest, DecliningKeepsOfferingTheUpdate)
    {
        auto* prompt = openPrompt ("en-US");
        prompt->triggerButtonClick ("No, check later");
        runMessageLoop (50);
        under->editor->aboutWindow->triggerButtonClick ("  OK  ");
        runMessageLoop (50);

        // Declining does not clear the flag, so the next click offers the update again.
        EXPECT_TRUE (under->processor->updateAvailable.load());

        // The badge does what the logo does; the new prompt replaces the old one.
        juce::Component::SafePointer<juce::AlertWindow> first (prompt);
        // The badge takes the same path as the logo, so the new prompt deletes the old one.
        under->editor->buttonClicked (&under->editor->notificationButton);
        EXPECT_EQ (first.getComponent(), nullptr);
        EXPECT_TRUE (isOpen (under->editor->updatePromptWindow.get()));
    }

    TEST_F (UpdatePromptTest, ReplacingAnOpenPromptShowsNoAboutWindow)
    {
        openPrompt ("en-US");
        // The replaced prompt's callback also ends with 0, but unlike Escape it must not open an
        // About window.
        openPrompt ("en-US");
        runMessageLoop (50);

        EXPECT_TRUE (isOpen (under->editor->updatePromptWindow.get()));
        EXPECT_EQ (under->editor->aboutWindow.get(), nullptr);
        EXPECT_TRUE (browserLaunches().empty());
    }

    TEST_F (UpdatePromptTest, ClosingTheEditorWithThePromptOpenLeavesNothingBehind)
    {
        // Counted with the editor already built, so the prompt is the only extra desktop window.
        const int windowsWithEditorOnly = desktopWindowCount();
        openPrompt ("en-US");
        ASSERT_EQ (desktopWindowCount(), windowsWithEditorOnly + 1);

        // Only the editor goes away; the processor and the loopback server remain until TearDown.
        under->editor.reset();
        runMessageLoop (100);

        // The prompt's callback ran with 0 after its editor had gone: no About window,
        // no browser.
        EXPECT_EQ (desktopWindowCount(), windowsWithEditorOnly);
        // Nothing is left modal, and the prompt's own window is gone.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_TRUE (browserLaunches().empty());
    }
}
