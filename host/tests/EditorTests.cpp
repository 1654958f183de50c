/*
 * Checks the plug-in editor by looking at its pixels: it opens at its fixed size, its meters move
 * while audio runs, it shows the dimmed face when Enable is off, and the logo opens an About
 * window in the desktop's language. Each test opens an `EditorSession`, which loads the plug-in,
 * sets Enable, opens the window and pumps messages. It then captures shots, writes them as
 * artefacts and compares them. The comparisons count differing pixels, or count text marks with a
 * flood fill that tells readable text from rows of missing-glyph boxes.
 */
#include "host/tests/HostTestFixture.h"
#include "testsupport/ScopedEnvironmentVariable.h"

#include <map>
#include <set>

using namespace HostTests;

namespace
{
    // Writes the shot under the artefacts directory and returns the file, so callers can check its
    // size. A failed write is recorded as a test failure with the path but does not stop the test.
    juce::File writeArtefact (const juce::Image& image, const juce::String& name)
    {
        const auto file = artefactsDirectory().getChildFile (name);
        EXPECT_TRUE (TarnwickHost::writePng (image, file)) << file.getFullPathName();
        return file;
    }

    int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        // Shots of different sizes count as entirely different: a 960 x 512 shot against any other
        // size gives 491520, which clears every "more than N differ" check.
        if (a.getBounds() != b.getBounds())
            return a.getWidth() * a.getHeight();

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;

        return count;
    }

    // The marks of text in a dialog shot: the 8-connected groups of pixels that stand
    // out from the background (its most common colour), leaving out those that touch
    // the window's edge or are larger than a line of text (frame and button outline).
    struct TextMarks
    {
        int count = 0;
        int distinctSizes = 0;  // different width x height boxes among them
    };

    TextMarks findTextMarks (const juce::Image& shot)
    {
        const auto width = shot.getWidth(), height = shot.getHeight();
        // Keyed by packed ARGB, so colours that differ only in alpha are counted apart.
        std::map<juce::uint32, int> colourCounts;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ++colourCounts[shot.getPixelAt (x, y).getARGB()];

        // On a tie the map's order decides, so the lowest ARGB value among the most common colours
        // wins.
        const auto mostCommon = std::max_element (colourCounts.begin(), colourCounts.end(),
                                                  [] (const auto& a, const auto& b) { return a.second < b.second; });
        // Ink is judged by brightness alone, so a coloured mark with the same brightness as the
        // background is not found.
        const auto backgroundBrightness = juce::Colour (mostCommon->first).getBrightness();

        // One flag per pixel, row-major, as in y * width + x.
        std::vector<bool> seen ((size_t) (width * height), false);

        // True once for each pixel of ink.
        const auto takeInk = [&] (int x, int y)
        {
            // Out-of-range pixels and pixels already visited give false. This is how the fill
            // stops at the image border and never queues a pixel twice.
            if (x < 0 || y < 0 || x >= width || y >= height || seen[(size_t) (y * width + x)])
                return false;

            // Background pixels are marked as seen too, so each pixel's brightness is tested at
            // most once across the whole scan.
            seen[(size_t) (y * width + x)] = true;
            // The difference must exceed 0.3 on the 0..1 brightness scale. White text on dark grey
            // passes this test, and anti-aliased fringe pixels near the background do not.
            return std::abs (shot.getPixelAt (x, y).getBrightness() - backgroundBrightness) > 0.3f;
        };

        std::set<std::pair<int, int>> sizes;
        TextMarks marks;

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                if (! takeInk (x, y))
                    continue;

                juce::Rectangle<int> bounds (x, y, 1, 1);
                // A depth-first fill with an explicit stack, which avoids deep recursion on large
                // marks such as a window frame.
                std::vector<juce::Point<int>> open { { x, y } };

                while (! open.empty())
                {
                    const auto p = open.back();
                    open.pop_back();
                    bounds = bounds.getUnion ({ p.x, p.y, 1, 1 });

                    // All eight neighbours, so diagonal strokes stay one mark. The centre pixel is
                    // already seen and returns false.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (takeInk (p.x + dx, p.y + dy))
                                open.push_back ({ p.x + dx, p.y + dy });
                }

                // getRight and getBottom are exclusive, so a mark whose last column is width - 1
                // equals width here.
                const bool touchesEdge = bounds.getX() == 0 || bounds.getY() == 0
                                      || bounds.getRight() == width || bounds.getBottom() == height;

                // A mark up to 40 x 30 counts; a frame, an outline or a big filled area is
                // dropped. Example: a 9 x 11 letter counts and adds the size (9, 11), while a 300
                // x 40 button outline is skipped.
                if (! touchesEdge && bounds.getWidth() <= 40 && bounds.getHeight() <= 30)
                {
                    ++marks.count;
                    sizes.insert ({ bounds.getWidth(), bounds.getHeight() });
                }
            }
        }

        marks.distinctSizes = (int) sizes.size();
        return marks;
    }

    // Opens the editor, lets audio run so the meters move, and captures the window.
    struct EditorSession
    {
        // Loaded in the member initialiser, before the constructor body runs. A failed load leaves
        // both pointers null, and the tests catch that with their ASSERT_NE on the window.
        std::unique_ptr<juce::AudioPluginInstance> plugin = loadPlugin();
        std::unique_ptr<TarnwickHost::EditorWindow> window;

        // Sets Enable before the window opens, so the editor's first paint already shows that
        // state. The 400 ms pump gives it time to open and paint.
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
            // Closes the window and handles pending messages while the plug-in still exists; the
            // plug-in member is destroyed only after this body.
            window.reset();
            TarnwickHost::pumpMessages (50);
        }

        // Requires an open window; the tests assert on it before calling. The audio object lives
        // only inside the inner block, so audio runs for the given time and the capture happens
        // after that object is gone, showing the meters as the run left them.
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
    // The session's constructor only records a failed load, so the window pointer must be checked
    // before it is used.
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

    // Enable is on in this session, so the shot must mostly match the "on" artwork and match it
    // better than the "off" artwork.
    expectBackground (shot, true);
}

TEST (Editor, MetersMoveWhileAudioRunsWithEnableOn)
{
    EditorSession session (true);
    ASSERT_NE (session.window, nullptr);
    ASSERT_TRUE (session.window->isOpen());

    // Taken before any audio runs, so the meters are still at rest.
    const auto atRest = session.window->capture();
    const auto playing = session.captureWithAudio (1500);
    ASSERT_TRUE (playing.isValid());
    writeArtefact (playing, "editor-enable-on.png");

    // More than 100 changed pixels after 1.5 s of drums shows the meters moved.
    EXPECT_GT (countDifferentPixels (atRest, playing), 100);
}

TEST (Editor, EnableOffShowsTheDimmedFaceWithStillMeters)
{
    // Both sessions exist at once, as two separate plug-in instances, so the Enable-on face is
    // shot under the same conditions as the Enable-off one.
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
    // With Enable off, the same 1.5 s of audio may change fewer than 100 pixels.
    EXPECT_LT (countDifferentPixels (offAtRest, offShot), 100) << "the meters rest while Enable is off";
    EXPECT_GT (countDifferentPixels (onShot, offShot), 1000);
}

// A dialog drawn in a typeface that lacks its characters shows the same missing-glyph
// box over and over: its marks come in a handful of sizes, real text in dozens.
TEST (Editor, TextMarksTellLettersFromMissingGlyphBoxes)
{
    const auto marksOf = [] (const juce::String& text)
    {
        // A 600 x 60 RGB image with a 10-pixel margin holds one line of 15-point text. Dark grey
        // under white gives a brightness gap well above the 0.3 ink threshold.
        juce::Image image (juce::Image::RGB, 600, 60, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("DejaVu Sans", 15.0f, juce::Font::plain));
        g.drawText (text, image.getBounds().reduced (10), juce::Justification::centred);
        return findTextMarks (image);
    };

    // Letters of many shapes and sizes, so the boxes around them should come in at least 10 sizes.
    const auto letters = marksOf ("Version:1.0.4  Sound design : QUORVEL-AUDIO");
    // Twelve CJK characters and two spaces. A typeface without these characters draws each one as
    // a box, which is why exactly 12 marks are expected.
    const auto boxes = marksOf (juce::String::fromUTF8 ("サウンドデザイン 開発 販売"));

    EXPECT_GE (letters.distinctSizes, 10);
    EXPECT_EQ (boxes.count, 12);
    EXPECT_LE (boxes.distinctSizes, 3);
}

// The plug-in inside the bundle reads the desktop language from the environment, as
// on a user's machine.
TEST (Editor, LogoOpensTheAboutWindowInTheDesktopLanguage)
{
    // One desktop language: the environment values to set, the About window title to wait for, and
    // the artefact file to write.
    struct LanguageCase
    {
        const char* language;       // LANGUAGE
        const char* locale;         // LANG
        juce::String title;
        const char* artefact;
    };

    // English first: any other language leaves the plug-in's default typeface as it is.
    const LanguageCase cases[] =
    {
        { "en_US", "en_US.UTF-8", "About Tarnwick",                          "about-en-US.png" },
        { "zh_CN", "zh_CN.UTF-8", "About Tarnwick",                          "about-zh-CN.png" },
        { "ja_JP", "ja_JP.UTF-8", juce::String::fromUTF8 ("Tarnwickについて"), "about-ja-JP.png" },
    };

    std::vector<juce::Image> shots;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.locale);
        // LANGUAGE and LANG are scoped to this loop iteration, so each case's plug-in instance is
        // loaded under its own desktop language.
        const TestSupport::ScopedEnvironmentVariable language ("LANGUAGE", c.language), locale ("LANG", c.locale);

        EditorSession session (true);
        ASSERT_NE (session.window, nullptr);
        ASSERT_TRUE (session.window->isOpen());

        // The logo, 308 x 42 at (630, 6).
        ASSERT_TRUE (session.window->click ({ 630 + 154, 6 + 21 }));
        // Waits up to 5 s for a shown window with that exact title. An id of 0 means none
        // appeared.
        const auto about = TarnwickHost::waitForWindowTitled (c.title, 5000);

        // The titles of all shown windows, quoted, are gathered for the failure message. A wrong
        // language is then visible as a wrong title.
        juce::StringArray shownTitles;

        for (const auto& window : TarnwickHost::shownWindows())
            shownTitles.add ("\"" + window.title + "\"");

        ASSERT_NE (about.id, 0ul) << "windows shown: " << shownTitles.joinIntoString (", ");

        // Gives the new window 300 ms to paint before it is captured.
        TarnwickHost::pumpMessages (300);
        const auto shot = TarnwickHost::capture (about);
        ASSERT_TRUE (shot.isValid());
        writeArtefact (shot, c.artefact);

        // Eight lines of text and a button, not a blank window or rows of boxes.
        const auto marks = findTextMarks (shot);
        // 100 marks and 20 sizes rule out a blank window, which has none, and boxes, which come in
        // a handful of sizes.
        EXPECT_GE (marks.count, 100);
        EXPECT_GE (marks.distinctSizes, 20);

        shots.push_back (shot);
    }

    // The Chinese desktop gets English texts in another typeface, the Japanese one
    // Japanese texts.
    ASSERT_EQ (shots.size(), 3u);
    // Shots of different sizes also count as fully different here, as countDifferentPixels returns
    // the whole area in that case.
    EXPECT_GT (countDifferentPixels (shots[0], shots[1]), 1000);
    EXPECT_GT (countDifferentPixels (shots[0], shots[2]), 1000);
}
