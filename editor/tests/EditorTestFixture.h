#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "editor/EditorEnvironment.h"
#include "editor/TarnwickAudioProcessorEditor.h"
#include "editor/tests/EditorUnderTest.h"
#include "processor/MakerWebsite.h"
#include "processor/TarnwickAudioProcessor.h"

// Shared helpers for the editor's tests: a processor with its editor under a fixed
// display language, image comparison and synthetic mouse events.
namespace EditorTestSupport
{
    inline juce::Image blankImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    // Pixels where any channel differs by more than the tolerance.
    inline int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y);
                const auto q = b.getPixelAt (x, y);

                if (std::abs ((int) p.getAlpha() - (int) q.getAlpha()) > tolerance
                    || std::abs ((int) p.getRed() - (int) q.getRed()) > tolerance
                    || std::abs ((int) p.getGreen() - (int) q.getGreen()) > tolerance
                    || std::abs ((int) p.getBlue() - (int) q.getBlue()) > tolerance)
                    ++count;
            }
        }

        return count;
    }

    inline bool isFullyTransparent (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }

    // A left-button mouse event in the target's own coordinates.
    inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                        juce::Point<float> downPosition,
                                        juce::ModifierKeys extraModifiers = {},
                                        int numberOfClicks = 1, bool wasDragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto mods = extraModifiers.withFlags (juce::ModifierKeys::leftButtonModifier);

        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &target, &target, now, downPosition, now, numberOfClicks, wasDragged);
    }

    // Press at the centre, move by (dx, dy) and release, as a user's drag would.
    inline void dragBy (juce::Component& target, float dx, float dy)
    {
        const auto start = target.getLocalBounds().getCentre().toFloat();
        const auto end = start.translated (dx, dy);

        target.mouseDown (mouseEvent (target, start, start));
        target.mouseDrag (mouseEvent (target, end, start, {}, 1, true));
        target.mouseUp (mouseEvent (target, end, start, {}, 1, true));
    }

    // Processors made while this lives check for updates at a port where nothing
    // listens, so no test reaches the network.
    struct ScopedOfflineUpdateCheck
    {
        ScopedOfflineUpdateCheck()   { MakerWebsite::setAddressForTesting (EditorTests::refusingServerAddress); }
        ~ScopedOfflineUpdateCheck()  { MakerWebsite::setAddressForTesting ({}); }
    };

    // The display language seen by the editor while this object lives; afterwards the
    // system's own again, and the process-wide default typeface back to JUCE's.
    class ScopedDisplayLanguage
    {
    public:
        explicit ScopedDisplayLanguage (const juce::String& language)
        {
            current() = language;
            EditorEnvironment::setDisplayLanguageSource ([] { return current(); });
        }

        ~ScopedDisplayLanguage()
        {
            EditorEnvironment::setDisplayLanguageSource (nullptr);
            juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ({});
        }

    private:
        static juce::String& current()
        {
            static juce::String language;
            return language;
        }

        JUCE_DECLARE_NON_COPYABLE (ScopedDisplayLanguage)
    };
}

// A processor and its editor, built as a host would, under an English display language.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Let the refused update check settle, so that tests own updateAvailable.
        if (processor.updateThread.joinable())
            processor.updateThread.join();

        editor = openEditor();
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
    }

    std::unique_ptr<TarnwickAudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<TarnwickAudioProcessorEditor> (
            dynamic_cast<TarnwickAudioProcessorEditor*> (processor.createEditor()));
    }

    EditorTestSupport::ScopedDisplayLanguage language { "en-US" };
    EditorTestSupport::ScopedOfflineUpdateCheck offline;
    TarnwickAudioProcessor processor;
    std::unique_ptr<TarnwickAudioProcessorEditor> editor;
};
