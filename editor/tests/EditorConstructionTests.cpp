/*
 * Checks the editor that EditorFixture builds: its size and timer, the z-order and fixed bounds of
 * its 22 children, the setup of each knob and switch, double-click and drag behaviour, focus,
 * cursors and look-and-feels, and that closing or reopening leaves working state. knobRows and
 * switchRows are pointer-to-member tables, so one loop covers every control on whichever editor
 * the fixture holds. The EditorTypeface tests build a processor without the fixture. They check
 * that the default sans-serif face chosen for a display language can draw the dialogs' texts.
 */
#include "editor/tests/EditorTestFixture.h"

#include <cmath>
#include <map>

using namespace EditorTestSupport;
using Editor = TarnwickAudioProcessorEditor;

namespace
{
    struct KnobRow
    {
        // Resolved against the current editor, so the table stays valid after the fixture reopens
        // it.
        juce::Slider* Editor::* member;
        const char* parameterId;
        const char* name;
        // Bounds relative to the editor; they stay fixed whatever the editor's size.
        juce::Rectangle<int> bounds;
        // Pixels of drag that sweep the whole 0 to 1 range.
        int dragDistance;
        double doubleClickValue;   // as the knob shows it, on its 0.001 grid
        // Expected skew factor, compared within a tolerance of 1e-5.
        double skew;
    };

    // The order here does not matter: the z-order test takes the order from the processor's
    // parameter list.
    const KnobRow knobRows[] =
    {
        { &Editor::hpfSlider,       "dbHPF",       "HPF",       { 48, 151, 66, 66 },  200, 0.0,   0.30103 },
        { &Editor::lpfSlider,       "dbLPF",       "LPF",       { 148, 151, 66, 66 }, 200, 1.0,   0.43068 },
        { &Editor::chLinkSlider,    "dbCH_link",   "CH Link",   { 48, 328, 66, 66 },  200, 0.7,   1.0 },
        { &Editor::peakRmsSlider,   "dbPeakRMS",   "Peak/RMS",  { 148, 328, 66, 66 }, 200, 0.205, 1.0 },
        { &Editor::thresholdSlider, "dbThreshold", "Threshold", { 289, 151, 66, 66 }, 300, 0.879, 1.0 },
        { &Editor::ratioSlider,     "dbRatio",     "Ratio",     { 389, 151, 66, 66 }, 200, 0.178, 0.5 },
        { &Editor::kneeSlider,      "dbKnee",      "Knee",      { 489, 151, 66, 66 }, 200, 0.066, 0.43068 },
        { &Editor::attackSlider,    "dbAttack",    "Attack",    { 289, 328, 66, 66 }, 300, 0.01,  0.5 },
        { &Editor::releaseSlider,   "dbRelease",   "Release",   { 389, 328, 66, 66 }, 300, 0.067, 0.36537 },
        { &Editor::inputSlider,     "dbInput",     "Input",     { 649, 358, 66, 66 }, 200, 0.5,   1.0 },
        { &Editor::outputSlider,    "dbOutput",    "Output",    { 748, 358, 66, 66 }, 200, 0.5,   1.0 },
        { &Editor::dryWetSlider,    "dbDryWet",    "Dry/Wet",   { 847, 358, 66, 66 }, 200, 1.0,   1.0 },
    };

    struct SwitchRow
    {
        juce::ToggleButton* Editor::* member;
        const char* parameterId;
        const char* name;
        juce::Rectangle<int> bounds;
    };

    // Enable sits top left as a 40 by 40 square. The four mode switches stack at x 500, with tops
    // 42, 42 and 43 pixels apart.
    const SwitchRow switchRows[] =
    {
        { &Editor::enableButton,      "dbEnable",      "Enable",       { 43, 16, 40, 40 } },
        { &Editor::sideChainButton,   "dbSideChain",   "Side Chain",   { 500, 304, 98, 39 } },
        { &Editor::msButton,          "dbMS",          "M/S",          { 500, 346, 98, 39 } },
        { &Editor::autoReleaseButton, "dbAutoRelease", "Auto Release", { 500, 388, 98, 39 } },
        { &Editor::limitButton,       "dbLimit",       "Limit",        { 500, 431, 98, 39 } },
    };

    std::vector<juce::ImageButton*> imageButtonsInZOrder (Editor& e)
    {
        // The order in which the image buttons follow the parameter controls among the editor's
        // children.
        return { &e.aboutButton, &e.inputHoldResetButton, &e.outputHoldResetButton,
                 &e.gainReductionHoldResetButton, &e.notificationButton };
    }

    juce::String defaultSansTypefaceName()
    {
        // Reads the name the default look-and-feel resolves for a plain 14-point font, which
        // follows the default sans-serif name set on it.
        return juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (14.0f))->getName();
    }

    juce::Image renderInDefaultFont (const juce::String& text)
    {
        // A 40 by 40 image with 30-point text on baseline 32, so one character fills much of the
        // image and two glyphs can be told apart by pixels.
        auto image = blankImage (40, 40);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (30.0f));
        g.drawSingleLineText (text, 2, 32);
        return image;
    }
}

//==============================================================================
TEST_F (EditorFixture, FreshEditorHasItsStartingStates)
{
    // The editor has a fixed 960 by 512 size and a 50 ms timer.
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 512);
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 50);

    for (const auto& row : switchRows)
    {
        auto* toggle = editor.get()->*row.member;
        ASSERT_NE (toggle, nullptr) << row.parameterId;
        // Every switch starts on.
        EXPECT_TRUE (toggle->getToggleState()) << row.parameterId;
        // The switches carry no text of their own.
        EXPECT_TRUE (toggle->getButtonText().isEmpty());
    }

    // The logo button starts toggled on.
    EXPECT_TRUE (editor->aboutButton.getToggleState());
    // The badge stays hidden until an update is flagged.
    EXPECT_FALSE (editor->notificationButton.isVisible());
    EXPECT_FALSE (editor->rotaryLookAndFeel->enabled);

    // Display values, meter heights and last meter steps all start at zero.
    for (double v : editor->displayValues)   EXPECT_EQ (v, 0.0);
    for (double v : editor->meterHeights)    EXPECT_EQ (v, 0.0);
    for (int v : editor->meterLastSteps)     EXPECT_EQ (v, 0);

    EXPECT_EQ (editor->updatePromptWindow, nullptr);
    EXPECT_EQ (editor->aboutWindow, nullptr);
}

TEST_F (EditorFixture, ChildrenFollowTheParameterListInZOrder)
{
    std::map<juce::String, juce::Component*> controlForId;

    // A map from parameter ID to control, so the expected order comes from the processor rather
    // than from the tables.
    for (const auto& row : knobRows)    controlForId[row.parameterId] = editor.get()->*row.member;
    for (const auto& row : switchRows)  controlForId[row.parameterId] = editor.get()->*row.member;

    std::vector<juce::Component*> expected;

    // Only parameters with an ID take part. Each must have a control, or at() throws and the test
    // fails.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            expected.push_back (controlForId.at (withId->getParameterID()));

    // 12 knobs plus 5 switches.
    ASSERT_EQ (expected.size(), 17u);

    // The image buttons come after them, for 22 children in all, the count
    // ReopeningBuildsAWorkingWindowAgain asserts.
    for (auto* button : imageButtonsInZOrder (*editor))
        expected.push_back (button);

    const auto& children = editor->getChildren();
    EXPECT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expected);
}

TEST_F (EditorFixture, EveryChildSitsAtItsFixedBoundsWhateverTheEditorSize)
{
    const auto checkLayout = [this]
    {
        for (const auto& row : knobRows)
            EXPECT_EQ ((editor.get()->*row.member)->getBounds(), row.bounds) << row.parameterId;

        for (const auto& row : switchRows)
            EXPECT_EQ ((editor.get()->*row.member)->getBounds(), row.bounds) << row.parameterId;

        EXPECT_EQ (editor->aboutButton.getBounds(), juce::Rectangle<int> (630, 6, 308, 42));
        EXPECT_EQ (editor->inputHoldResetButton.getBounds(), juce::Rectangle<int> (643, 305, 60, 20));
        EXPECT_EQ (editor->outputHoldResetButton.getBounds(), juce::Rectangle<int> (743, 305, 60, 20));
        EXPECT_EQ (editor->gainReductionHoldResetButton.getBounds(), juce::Rectangle<int> (843, 305, 60, 20));
        EXPECT_EQ (editor->notificationButton.getBounds(), juce::Rectangle<int> (930, 6, 24, 24));
    };

    checkLayout();

    // A smaller size must not move anything: the layout does not depend on the editor's bounds.
    editor->setSize (400, 300);
    checkLayout();
}

TEST_F (EditorFixture, BadgeTakesClicksInTheLogoOverlapOnlyWhileVisible)
{
    // getComponentAt finds nothing in a hidden component, so the editor itself must be visible.
    editor->setVisible (true);

    // Every point lies in the overlap of the badge (930, 6, 24, 24) and the logo (630, 6, 308,
    // 42): x from 930 to 937 and y from 6 to 29. For example, (937, 29) is the last overlapping
    // pixel in both directions.
    for (auto point : { juce::Point<int> (930, 6), juce::Point<int> (937, 29), juce::Point<int> (933, 17) })
    {
        editor->notificationButton.setVisible (true);
        // While visible, the badge sits above the logo and wins the hit test.
        EXPECT_EQ (editor->getComponentAt (point), &editor->notificationButton);

        editor->notificationButton.setVisible (false);
        // Once hidden, the same point falls through to the logo.
        EXPECT_EQ (editor->getComponentAt (point), &editor->aboutButton);
    }
}

TEST_F (EditorFixture, KnobsAreSetUpPerRow)
{
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.parameterId);
        auto* knob = editor.get()->*row.member;
        ASSERT_NE (knob, nullptr);

        EXPECT_EQ (knob->getName(), row.name);
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getMinimum(), 0.0);
        EXPECT_EQ (knob->getMaximum(), 1.0);
        // Steps of 0.001, the grid doubleClickValue sits on.
        EXPECT_EQ (knob->getInterval(), 0.001);
        // The drag sensitivity is the pixel count for a full sweep, matching row.dragDistance.
        EXPECT_EQ (knob->getMouseDragSensitivity(), row.dragDistance);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (knob->getSliderSnapsToMousePosition());
        EXPECT_NEAR (knob->getSkewFactor(), row.skew, 1e-5);
        EXPECT_FALSE (knob->isSymmetricSkew());
        EXPECT_TRUE (knob->isDoubleClickReturnEnabled());
        // All twelve knobs share the editor's one rotary look-and-feel.
        EXPECT_EQ (&knob->getLookAndFeel(), editor->rotaryLookAndFeel.get());
    }
}

TEST_F (EditorFixture, DoubleClickOrAltClickReturnsEachKnobToItsDefault)
{
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.parameterId);
        auto& knob = *(editor.get()->*row.member);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        // Starts away from the default so the reset shows. For example, Threshold's default 0.879
        // means starting at 0.25, and HPF's default 0.0 means starting at 0.75.
        const auto away = row.doubleClickValue > 0.5 ? 0.25 : 0.75;

        knob.setValue (away, juce::dontSendNotification);
        // Alt-click: a press and release with the alt modifier and no movement in between.
        knob.mouseDown (mouseEvent (knob, centre, centre, juce::ModifierKeys::altModifier));
        knob.mouseUp (mouseEvent (knob, centre, centre, juce::ModifierKeys::altModifier));
        EXPECT_NEAR (knob.getValue(), row.doubleClickValue, 1e-12);

        knob.setValue (away, juce::dontSendNotification);
        // A click count of 2 marks the event as a double-click.
        knob.mouseDoubleClick (mouseEvent (knob, centre, centre, {}, 2));
        EXPECT_NEAR (knob.getValue(), row.doubleClickValue, 1e-12);
    }
}

TEST_F (EditorFixture, DragOfTheRowsDistanceSweepsTheWholeRange)
{
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.parameterId);
        auto& knob = *(editor.get()->*row.member);
        // For example, Threshold uses 300 pixels, so a 150-pixel drag upward from 0 should reach
        // half the knob's length.
        const auto distance = (float) row.dragDistance;

        knob.setValue (0.0, juce::dontSendNotification);
        dragBy (knob, 0.0f, -distance / 2.0f);
        // Compared as a proportion of length, because skew moves the value at mid-travel away from
        // 0.5.
        EXPECT_NEAR (knob.valueToProportionOfLength (knob.getValue()), 0.5, 0.002);

        knob.setValue (0.0, juce::dontSendNotification);
        dragBy (knob, distance / 2.0f, -distance / 2.0f);   // right counts as up
        // For Threshold, 150 right plus 150 up add up to the full 300, ending exactly at 1.0.
        EXPECT_EQ (knob.getValue(), 1.0);

        // A full distance downward from 1.0 returns exactly to 0.0.
        dragBy (knob, 0.0f, distance);
        EXPECT_EQ (knob.getValue(), 0.0);
    }
}

TEST_F (EditorFixture, OnlyTheBadgeAndTheKnobsKeepKeyboardFocus)
{
    for (const auto& row : switchRows)
        EXPECT_FALSE ((editor.get()->*row.member)->getWantsKeyboardFocus()) << row.parameterId;

    EXPECT_FALSE (editor->aboutButton.getWantsKeyboardFocus());
    EXPECT_FALSE (editor->inputHoldResetButton.getWantsKeyboardFocus());
    EXPECT_FALSE (editor->outputHoldResetButton.getWantsKeyboardFocus());
    EXPECT_FALSE (editor->gainReductionHoldResetButton.getWantsKeyboardFocus());

    // The badge keeps whatever a default ImageButton has, not a fixed value.
    EXPECT_EQ (editor->notificationButton.getWantsKeyboardFocus(), juce::ImageButton().getWantsKeyboardFocus());
}

TEST_F (EditorFixture, SwitchesAndButtonsShowAPointingHand)
{
    std::vector<juce::Component*> clickables;

    for (const auto& row : switchRows)
        clickables.push_back (editor.get()->*row.member);

    for (auto* button : imageButtonsInZOrder (*editor))
        clickables.push_back (button);

    // Each switch and image button shows the pointing-hand cursor.
    for (auto* c : clickables)
        EXPECT_EQ (c->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor)) << c->getName();
}

TEST_F (EditorFixture, SwitchesUseTheirOwnSilentLookAndFeels)
{
    // Each switch, and the badge, has its own look-and-feel object.
    EXPECT_EQ (&editor->enableButton->getLookAndFeel(), editor->enableLookAndFeel.get());
    EXPECT_EQ (&editor->sideChainButton->getLookAndFeel(), editor->sideChainLookAndFeel.get());
    EXPECT_EQ (&editor->msButton->getLookAndFeel(), editor->msLookAndFeel.get());
    EXPECT_EQ (&editor->autoReleaseButton->getLookAndFeel(), editor->autoReleaseLookAndFeel.get());
    EXPECT_EQ (&editor->limitButton->getLookAndFeel(), editor->limitLookAndFeel.get());
    EXPECT_EQ (&editor->notificationButton.getLookAndFeel(), editor->notificationLookAndFeel.get());
}

TEST_F (EditorFixture, ClosingWithADialogOpenDeletesTheDialog)
{
    // Covers both dialog members through pointers to members.
    for (auto window : { &Editor::aboutWindow, &Editor::updatePromptWindow })
    {
        // The dialog is put straight into the member and made modal, so the test depends only on
        // the editor's destructor, not on its buttons.
        editor.get()->*window = std::make_unique<juce::AlertWindow> ("Tarnwick", "message", juce::MessageBoxIconType::NoIcon);
        (editor.get()->*window)->addButton ("OK", 1);
        (editor.get()->*window)->enterModalState (true, nullptr, false);

        juce::Component::SafePointer<juce::AlertWindow> dialog ((editor.get()->*window).get());
        ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

        editor.reset();

        // The SafePointer has cleared, so the dialog was deleted with the editor.
        EXPECT_EQ (dialog, nullptr);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        // Reopened so the next iteration and the rest of the fixture have an editor.
        editor = openEditor();
    }
}

TEST_F (EditorFixture, ReopeningBuildsAWorkingWindowAgain)
{
    // Three rounds of closing and reopening, to catch state left behind by an earlier editor.
    for (int round = 0; round < 3; ++round)
    {
        editor.reset();
        editor = openEditor();

        // A rebuilt editor has the same 22 children and a running timer.
        ASSERT_EQ (editor->getNumChildComponents(), 22);
        EXPECT_TRUE (editor->isTimerRunning());

        for (const auto& row : knobRows)
            EXPECT_EQ (&(editor.get()->*row.member)->getLookAndFeel(), editor->rotaryLookAndFeel.get());

        // The new knobs still write their parameters.
        editor->thresholdSlider->setValue (0.1 * (round + 1), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.thresholdParam->get(), 0.1f * (float) (round + 1));
    }
}

//==============================================================================
namespace
{
    // Characters of each script that a stand-in must draw besides the dialogs' texts.
    const juce::String kana = juce::String::fromUTF8 ("かなカナ");
    const juce::String simplifiedHanzi = juce::String::fromUTF8 ("简体中文设置");
}

// Runs without the fixture: each case builds its own processor, so the choice that createEditor
// makes on the global default look-and-feel can be read.
TEST (EditorTypeface, FollowsTheDisplayLanguageWithAnInstalledStandIn)
{
    enum class Expect { unchanged, chinese, japanese };

    struct Case { const char* language; Expect expect; };

    const Case cases[] =
    {
        { "zh-CN", Expect::chinese }, { "zh-TW", Expect::chinese }, { "ja-JP", Expect::japanese },
        { "en-US", Expect::unchanged }, { "ko-KR", Expect::unchanged }, { "JA-jp", Expect::unchanged },
        { "ZH-cn", Expect::unchanged }, { "", Expect::unchanged },
    };

    // The installed typeface names are read once for all cases.
    const auto installed = juce::Font::findAllTypefaceNames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("language \"") + c.language + "\"");

        // Declared before the processor and the editor, so these scoped objects outlive both
        // within each iteration.
        const ScopedOfflineUpdateCheck offline;
        TarnwickAudioProcessor processor;
        const ScopedDisplayLanguage language (c.language);

        // A marker, so that "unchanged" cannot pass by coincidence.
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Serif");
        const auto before = defaultSansTypefaceName();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // Read after construction, because creating the editor is what may change the default
        // face.
        const auto chosen = defaultSansTypefaceName();
        editor.reset();

        // The choice outlives the editor.
        EXPECT_EQ (defaultSansTypefaceName(), chosen);

        if (c.expect == Expect::unchanged)
        {
            EXPECT_EQ (chosen, before);
            continue;
        }

        // An installed platform face is expected when present. Otherwise any installed face may be
        // chosen, and the checks below judge it by how it draws.
        const auto windowsName = c.expect == Expect::chinese ? "Microsoft YaHei UI" : "Meiryo UI";

        if (installed.contains (windowsName))
        {
            EXPECT_EQ (chosen, windowsName);
            continue;
        }

        // At the least, the chosen name must be an installed typeface.
        EXPECT_TRUE (installed.contains (chosen)) << chosen;

        // Missing glyphs would all draw as the same box: each Latin letter and each
        // character of the script must look different from the first.
        for (const auto& sample : { juce::String ("Tarnwick"), c.expect == Expect::chinese ? simplifiedHanzi : kana })
        {
            SCOPED_TRACE (sample);
            const auto first = renderInDefaultFont (sample.substring (0, 1));

            // The first character must draw something at all.
            EXPECT_FALSE (isFullyTransparent (first));

            for (int i = 1; i < sample.length(); ++i)
                EXPECT_GT (countDifferentPixels (first, renderInDefaultFont (sample.substring (i, i + 1))), 20);
        }

        // A proportional Latin, as in the Windows faces, not a fixed-pitch one.
        const juce::Font font (chosen, 20.0f, juce::Font::plain);
        // In a proportional face four i's are far narrower than four W's; a fixed-pitch face gives
        // equal widths and fails the 0.6 bound.
        EXPECT_LT (font.getStringWidthFloat ("iiii"), 0.6f * font.getStringWidthFloat ("WWWW")) << chosen;
    }
}

// Asks EditorEnvironment for each language's face directly, then checks every character of that
// language's dialog texts with typefaceHasGlyphsFor.
TEST (EditorTypeface, ChosenFaceDrawsEveryCharacterOfTheLanguagesDialogs)
{
    struct Case { const char* language; juce::String script; };

    for (const auto& c : { Case { "zh-CN", simplifiedHanzi }, Case { "ja-JP", kana } })
    {
        SCOPED_TRACE (c.language);
        const auto chosen = EditorEnvironment::defaultTypefaceForLanguage (c.language);
        // An empty name would make every glyph check meaningless, so the test stops here.
        ASSERT_TRUE (chosen.isNotEmpty());

        // A script sample joins the dialog texts, so characters beyond the current wording are
        // covered too.
        auto texts = dialogTextsFor (c.language).all();
        texts.add (c.script);

        for (const auto& text : texts)
        {
            // Walks code points, not bytes, so each multi-byte character is checked exactly once.
            for (auto p = text.getCharPointer(); ! p.isEmpty();)
            {
                const auto character = p.getAndAdvance();

                // Line breaks are skipped, since they have no glyph to draw.
                if (character != '\n')
                {
                    EXPECT_TRUE (EditorEnvironment::typefaceHasGlyphsFor (chosen, juce::String::charToString (character)))
                        << chosen << " has no glyph for U+" << juce::String::toHexString ((int) character).toUpperCase()
                        << " in \"" << text << "\"";
                }
            }
        }
    }
}

// Checks typefaceHasGlyphsFor itself. A text counts as drawn only if the named face exists and
// maps every character of it.
TEST (EditorTypeface, GlyphCheckTellsMissingGlyphsFromRealOnes)
{
    struct Case { const char* typeface; const char* text; bool drawn; };

    const Case cases[] =
    {
        { "DejaVu Sans",          "Abc",                   true },
        { "DejaVu Sans",          "かな",                  false },
        { "DejaVu Sans",          "Abc かな",              false },
        // Blank characters have no outline, but the face maps them...
        { "DejaVu Sans",          "  OK  ",                true },
        { "IPAexGothic",          "\xe3\x80\x80",          true },    // ideographic space
        // ...or draws its missing-glyph box instead.
        { "DejaVu Sans",          "\xe3\x80\x80",          false },
        // Line breaks draw nothing.
        { "DejaVu Sans",          "Version\n\nCopyright",  true },
        // A simplified-only character is missing from a Japanese face.
        { "IPAexGothic",          "\xe8\xae\xbe",          false },
        { "LXGW WenKai",          "\xe8\xae\xbe",          true },
        { "No Such Typeface 123", "Abc",                   false },
    };

    // Each case judges the whole text, so one missing character makes a mixed string false, as the
    // Latin-plus-kana case shows.
    for (const auto& c : cases)
        EXPECT_EQ (EditorEnvironment::typefaceHasGlyphsFor (c.typeface, juce::String::fromUTF8 (c.text)), c.drawn)
            << c.typeface << ": \"" << c.text << "\"";
}
