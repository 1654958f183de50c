#include "host/tests/HostTestFixture.h"

using namespace HostTests;

namespace
{
    juce::File writeArtefact (const juce::Image& image, const juce::String& name)
    {
        const auto file = artefactsDirectory().getChildFile (name);
        EXPECT_TRUE (TarnwickHost::writePng (image, file)) << file.getFullPathName();
        return file;
    }

    int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;

        return count;
    }

    // Opens the editor, lets audio run so the meters move, and captures the window.
    struct EditorSession
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin = loadPlugin();
        std::unique_ptr<TarnwickHost::EditorWindow> window;

        explicit EditorSession (bool enable)
        {
            if (plugin == nullptr)
                return;

            EXPECT_TRUE (TarnwickHost::setParameter (*plugin, "Enable", enable ? 1.0f : 0.0f));
            window = std::make_unique<TarnwickHost::EditorWindow> (*plugin);
            TarnwickHost::pumpMessages (400);
        }

        ~EditorSession()
        {
            window.reset();
            TarnwickHost::pumpMessages (50);
        }

        juce::Image captureWithAudio (int milliseconds)
        {
            {
                TarnwickHost::AudioThread audio (*plugin, sampleRate, blockSize);
                TarnwickHost::pumpMessages (milliseconds);
            }

            return window->capture();
        }
    };
}

TEST (Editor, OpensFromTheBundleAtItsFixedSize)
{
    EditorSession session (true);
    ASSERT_NE (session.window, nullptr);
    ASSERT_TRUE (session.window->isOpen());
    EXPECT_EQ (session.window->getEditorBounds().getWidth(), 960);
    EXPECT_EQ (session.window->getEditorBounds().getHeight(), 512);

    const auto shot = session.window->capture();
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (shot.getWidth(), 960);
    EXPECT_EQ (shot.getHeight(), 512);

    const auto file = writeArtefact (shot, "editor-opened.png");
    EXPECT_GT (file.getSize(), 0);

    expectBackground (shot, true);
}

TEST (Editor, MetersMoveWhileAudioRunsWithEnableOn)
{
    EditorSession session (true);
    ASSERT_NE (session.window, nullptr);
    ASSERT_TRUE (session.window->isOpen());

    const auto atRest = session.window->capture();
    const auto playing = session.captureWithAudio (1500);
    ASSERT_TRUE (playing.isValid());
    writeArtefact (playing, "editor-enable-on.png");

    EXPECT_GT (countDifferentPixels (atRest, playing), 100);
}

TEST (Editor, EnableOffShowsTheDimmedFaceWithStillMeters)
{
    EditorSession on (true);
    ASSERT_NE (on.window, nullptr);
    const auto onShot = on.captureWithAudio (300);

    EditorSession off (false);
    ASSERT_NE (off.window, nullptr);
    const auto offAtRest = off.window->capture();
    const auto offShot = off.captureWithAudio (1500);
    ASSERT_TRUE (offShot.isValid());
    writeArtefact (offShot, "editor-enable-off.png");

    expectBackground (offShot, false);
    EXPECT_LT (countDifferentPixels (offAtRest, offShot), 100) << "the meters rest while Enable is off";
    EXPECT_GT (countDifferentPixels (onShot, offShot), 1000);
}
