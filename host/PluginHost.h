#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "demo/DrumLoop.h"

#include <memory>

// A small VST3 host: it loads a plug-in bundle from disk through JUCE's VST3 hosting,
// as any host would, and drives it for the command-line harness and the tests.
namespace TarnwickHost
{
    // The bundle that this build produced.
    juce::File builtBundle();

    // Reads the bundle's factory; fails when it holds no VST3 effect.
    bool describeBundle (const juce::File& bundle, juce::PluginDescription& description, juce::String& error);

    // Loads one new instance of the bundle's first class.
    std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate,
                                                           int blockSize, juce::String& error);

    //==============================================================================
    // Layouts are given as main input, main output and side chain.
    juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& mainIn,
                                                  const juce::AudioChannelSet& mainOut,
                                                  const juce::AudioChannelSet& sideChain);

    // Asks the plug-in for the layout (it must not be prepared); true when it took it exactly.
    bool applyLayout (juce::AudioPluginInstance& plugin, const juce::AudioProcessor::BusesLayout& layout);

    //==============================================================================
    // The repeatable drum loop of the engine's demo and benchmark (120 bpm: kick, snare,
    // hi-hats, peaking near 0 dBFS), written into a host's blocks.
    class DrumSignal
    {
    public:
        explicit DrumSignal (double sampleRate, float level = 1.0f);

        // Writes the next numSamples frames into two channels from firstChannel on;
        // with numChannels 1 that channel gets the mono sum.
        template <typename Sample>
        void render (juce::AudioBuffer<Sample>& buffer, int firstChannel, int numChannels, int numSamples);

    private:
        drumloop::Generator generator;
        float gain;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumSignal)
    };

    //==============================================================================
    struct RunResult
    {
        double inputPeak = 0.0;             // linear, main input
        double outputPeak = 0.0;            // linear, main output
        double largestBlockReduction = 1.0; // largest per-block ratio of input peak to output peak
        int blocks = 0;
    };

    struct RunOptions
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double seconds = 4.0;
        bool doublePrecision = false;
    };

    // Prepares the plug-in with its current layout in the chosen precision, feeds it
    // the drum pattern on its main input (side chain silent), measures input and
    // output, and releases it again.
    RunResult runDrumSignal (juce::AudioPluginInstance& plugin, const RunOptions& options);

    // Processes one block in place in the plug-in's current precision.
    template <typename Sample>
    void processBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<Sample>& buffer);

    double toDecibels (double linear);

    //==============================================================================
    // Finds a parameter by its display name among the plug-in's parameters.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

    // Sets a parameter the way a host's automation does; it reaches the plug-in's
    // processor with the next processed block.
    bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float normalisedValue);

    //==============================================================================
    // The plug-in's VST3 component state (what IComponent::getState writes), taken
    // from the state that JUCE's host saves for the instance.
    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);

    // Loads a component state of the caller's choosing into the plug-in, as a host
    // does with the bytes it finds in a project file.
    void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState);

    // How a host's stream hands the bytes of a component state to the plug-in.
    enum class StateStream
    {
        sized,          // tells its size and gives every byte in one read, as in-memory streams do
        sizedInPieces,  // tells its size but gives a few bytes per read
        unsized         // cannot tell its size, so the plug-in reads until it ends
    };

    // Calls the plug-in's IComponent::setState with the bytes, as a host loading a
    // project does; true when the plug-in answers that it loaded them. JUCE's host
    // does not learn of the new parameter values this way: read them back through
    // componentState.
    bool setStateOfComponent (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState,
                              StateStream stream);

    // The processor's own state blob inside a component state written by a JUCE VST3
    // plug-in that replaces a VST2 one ('VstW' header, 'CcnK'/'FBCh' bank, the chunk).
    struct BankChunk
    {
        juce::uint32 fxID = 0;
        juce::uint32 fxVersion = 0;
        juce::MemoryBlock chunk;
    };

    bool readBankChunk (const juce::MemoryBlock& componentState, BankChunk& result);

    //==============================================================================
    // The plug-in's editor in a desktop window, as a host shows it. Without an X
    // display there is no window: isOpen() is false.
    class EditorWindow
    {
    public:
        explicit EditorWindow (juce::AudioPluginInstance& plugin);
        ~EditorWindow();

        bool isOpen() const noexcept { return editor != nullptr; }
        juce::Rectangle<int> getEditorBounds() const;

        // Reads back what the window shows on screen (the plug-in draws into a child
        // window of its own, which a component snapshot would miss).
        juce::Image capture() const;

        // Clicks the editor at a point of its own through the X server, as a user's
        // mouse does.
        bool click (juce::Point<int> positionInEditor) const;

    private:
        std::unique_ptr<juce::Component> content;
        juce::AudioProcessorEditor* editor = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
    };

    // Processes blocks of the drum pattern on a thread of its own at real-time pace,
    // like a host's audio thread, until destroyed.
    class AudioThread : private juce::Thread
    {
    public:
        AudioThread (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize);
        ~AudioThread() override;

    private:
        void run() override;

        juce::AudioPluginInstance& plugin;
        double rate;
        int blockSize;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioThread)
    };

    bool canShowWindows();

    // A top-level window on the X display: the host's editor window, or one that the
    // plug-in opened itself, such as a dialog.
    struct DesktopWindow
    {
        unsigned long id = 0;
        juce::String title;
        int width = 0, height = 0;
    };

    juce::Array<DesktopWindow> shownWindows();

    // Pumps messages until a window with this title is shown, for at most the given
    // time; an id of 0 when none came.
    DesktopWindow waitForWindowTitled (const juce::String& title, int maximumMilliseconds);

    // What the window shows on screen; invalid when it cannot be read.
    juce::Image capture (const DesktopWindow& window);

    // Pumps the message loop for the given time.
    void pumpMessages (int milliseconds);

    bool writePng (const juce::Image& image, const juce::File& file);
}
