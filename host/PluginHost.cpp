/*
 * Host-side helpers used by the command-line tool and the tests. They find and instantiate the
 * VST3 class in a bundle, negotiate bus layouts, stream the drum pattern through the plug-in block
 * by block, set parameters, and read or replace its VST3 component state. That state goes either
 * through the XML state that JUCE's host saves, or straight into IComponent::setState through a
 * reference-counted read-only stream. For the GUI, EditorWindow places the editor in a desktop
 * window and reads its pixels back through the X helpers, while AudioThread keeps processing at
 * real-time pace. Both runDrumSignal and AudioThread prepare the plug-in before processing and
 * release it afterwards.
 */
#include "host/PluginHost.h"

#include "host/WindowCapture.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cmath>

namespace TarnwickHost
{
    juce::File builtBundle()
    {
        // The path comes from the TARNWICK_BUILT_BUNDLE macro, fixed when this file is compiled.
        return juce::File (TARNWICK_BUILT_BUNDLE);
    }

    bool describeBundle (const juce::File& bundle, juce::PluginDescription& description, juce::String& error)
    {
        if (! bundle.exists())
        {
            error = "no plug-in bundle at " + bundle.getFullPathName();
            return false;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        // Scanning yields one description per plug-in class in the bundle; only the first one is
        // used, both here and by loadBundle.
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            error = "no VST3 plug-in found in " + bundle.getFullPathName();
            return false;
        }

        description = *types.getFirst();
        return true;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate,
                                                           int blockSize, juce::String& error)
    {
        juce::PluginDescription description;

        // The bundle is scanned again on every load, so a missing or empty bundle gives the same
        // error text as describeBundle.
        if (! describeBundle (bundle, description, error))
            return {};

        juce::AudioPluginFormatManager formats;
        // The manager takes ownership of the format object passed to addFormat.
        formats.addFormat (new juce::VST3PluginFormat());
        auto plugin = formats.createPluginInstance (description, sampleRate, blockSize, error);

        // Guarantees a non-empty error whenever null is returned, since every caller prints it.
        if (plugin == nullptr && error.isEmpty())
            error = "the plug-in could not be instantiated";

        return plugin;
    }

    //==============================================================================
    juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& mainIn,
                                                  const juce::AudioChannelSet& mainOut,
                                                  const juce::AudioChannelSet& sideChain)
    {
        juce::AudioProcessor::BusesLayout layout;
        // Bus order matters: input bus 0 is the main input and input bus 1 the side chain.
        layout.inputBuses.add (mainIn);
        layout.inputBuses.add (sideChain);
        layout.outputBuses.add (mainOut);
        return layout;
    }

    bool applyLayout (juce::AudioPluginInstance& plugin, const juce::AudioProcessor::BusesLayout& layout)
    {
        // A plug-in may accept the request yet settle on a different layout, so success also
        // requires the layout read back to equal the requested one.
        return plugin.setBusesLayout (layout) && plugin.getBusesLayout() == layout;
    }

    //==============================================================================
    DrumSignal::DrumSignal (double sampleRate, float level)
        : generator (sampleRate), gain (level)
    {
    }

    template <typename Sample>
    void DrumSignal::render (juce::AudioBuffer<Sample>& buffer, int firstChannel, int numChannels, int numSamples)
    {
        // The buffer must already hold numSamples frames; runWith and AudioThread size it before
        // calling.
        jassert (numSamples <= buffer.getNumSamples());

        for (int i = 0; i < numSamples; ++i)
        {
            double frameL = 0.0, frameR = 0.0;
            // The generator advances one frame per sample whatever numChannels is, so a call with
            // numChannels 0 moves the pattern on but writes nothing.
            generator.nextFrame (frameL, frameR);
            const auto left = (float) (gain * frameL), right = (float) (gain * frameR);

            if (numChannels == 1)
            {
                // Mono takes the average of both sides, so a left of 0.8 and a right of 0.4 give
                // 0.6.
                buffer.setSample (firstChannel, i, (Sample) (0.5f * (left + right)));
            }
            else if (numChannels >= 2)
            {
                // With more than two channels only the first two from firstChannel get the
                // pattern; the rest keep what they held, which callers have cleared.
                buffer.setSample (firstChannel, i, (Sample) left);
                buffer.setSample (firstChannel + 1, i, (Sample) right);
            }
        }
    }

    // Explicit instantiations are needed because the template body lives in this file while
    // callers see only its declaration.
    template void DrumSignal::render<float> (juce::AudioBuffer<float>&, int, int, int);
    template void DrumSignal::render<double> (juce::AudioBuffer<double>&, int, int, int);

    //==============================================================================
    template <typename Sample>
    void processBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<Sample>& buffer)
    {
        // A fresh, empty MIDI buffer is passed each block, so only audio is fed.
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    template void processBlock<float> (juce::AudioPluginInstance&, juce::AudioBuffer<float>&);
    template void processBlock<double> (juce::AudioPluginInstance&, juce::AudioBuffer<double>&);

    double toDecibels (double linear)
    {
        // Computes 20·log10 of an amplitude ratio: 2.0 gives 6.02 dB and 0.5 gives -6.02 dB. Zero
        // or negative input returns minus infinity instead of taking a log.
        return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
    }

    template <typename Sample>
    static double peakOf (const juce::AudioBuffer<Sample>& buffer, int numChannels, int numSamples)
    {
        double peak = 0.0;

        // Only the first numChannels channels are scanned, capped by what the buffer holds; with
        // numChannels 0 the peak stays 0.
        for (int ch = 0; ch < juce::jmin (numChannels, buffer.getNumChannels()); ++ch)
            peak = juce::jmax (peak, (double) buffer.getMagnitude (ch, 0, numSamples));

        return peak;
    }

    template <typename Sample>
    static RunResult runWith (juce::AudioPluginInstance& plugin, const RunOptions& options)
    {
        const auto mainIn = plugin.getMainBusNumInputChannels();
        const auto mainOut = plugin.getMainBusNumOutputChannels();
        // The buffer must hold every channel of every bus in either direction, because
        // processBlock works on it in place.
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

        // Keeps at least one channel, so a plug-in that reports none still gets a valid buffer.
        juce::AudioBuffer<Sample> buffer (juce::jmax (1, channels), options.blockSize);
        DrumSignal signal (options.sampleRate);
        RunResult result;

        // Total frames to process. For example, 4 s at 48000 Hz is 192000, exactly 375 blocks of
        // 512. 0.1 s is 4800, which makes nine full blocks and a last one of 192.
        auto remaining = (juce::int64) std::llround (options.seconds * options.sampleRate);

        while (remaining > 0)
        {
            const auto n = (int) juce::jmin ((juce::int64) options.blockSize, remaining);
            remaining -= n;

            // Resizes to this block's length without reallocating, so the short final block reuses
            // the same memory. The clear that follows silences every channel, the side chain
            // included, before only the main input is filled.
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            buffer.clear();
            signal.render (buffer, 0, mainIn, n);

            // The input peak is taken before processing because the plug-in overwrites the buffer
            // in place.
            const auto inPeak = peakOf (buffer, mainIn, n);
            processBlock (plugin, buffer);
            const auto outPeak = peakOf (buffer, mainOut, n);

            // Peaks are maxima over the whole run, whichever block held them.
            result.inputPeak = juce::jmax (result.inputPeak, inPeak);
            result.outputPeak = juce::jmax (result.outputPeak, outPeak);

            // Quiet blocks say nothing about the compressor.
            if (inPeak > 0.001 && outPeak > 0.0)
                result.largestBlockReduction = juce::jmax (result.largestBlockReduction, inPeak / outPeak);

            ++result.blocks;
        }

        return result;
    }

    RunResult runDrumSignal (juce::AudioPluginInstance& plugin, const RunOptions& options)
    {
        const auto precision = options.doublePrecision ? juce::AudioProcessor::doublePrecision
                                                       : juce::AudioProcessor::singlePrecision;
        // Precision is set before prepareToPlay so the plug-in prepares for it.
        plugin.setProcessingPrecision (precision);
        plugin.prepareToPlay (options.sampleRate, options.blockSize);

        // Dispatches on the precision the plug-in reports after the request, so the buffer's
        // sample type matches what it processes.
        const auto result = plugin.isUsingDoublePrecision() ? runWith<double> (plugin, options)
                                                            : runWith<float> (plugin, options);
        // Each run ends unprepared, the state applyLayout expects before a layout change.
        plugin.releaseResources();
        return result;
    }

    //==============================================================================
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        // Returns the first parameter whose name, read up to 1024 characters, matches exactly. A
        // later duplicate name is never found, and no match gives null.
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (1024) == name)
                return parameter;

        return nullptr;
    }

    bool setParameter (juce::AudioPluginInstance& plugin, const juce::String& name, float normalisedValue)
    {
        auto* parameter = findParameter (plugin, name);

        if (parameter == nullptr)
            return false;

        // The begin and end gesture calls bracket the change as a host's automation or a user's
        // drag would.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalisedValue);
        parameter->endChangeGesture();
        return true;
    }

    //==============================================================================
    juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);

        juce::MemoryBlock result;

        // Any failed step leaves the result empty: a state that is not JUCE's XML, no IComponent
        // element, or text that is not valid base64, which reset clears.
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                if (! result.fromBase64Encoding (component->getAllSubText()))
                    result.reset();

        return result;
    }

    void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState)
    {
        // JUCE's host keeps the component state as base64 inside its own XML state.
        juce::MemoryBlock hostState;
        // The current state is fetched first so that everything except the component part is
        // written back unchanged.
        plugin.getStateInformation (hostState);
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        // Without readable XML nothing is loaded at all.
        if (xml == nullptr)
            return;

        // Without an IComponent element the state is written back as it was, so the plug-in
        // receives no new component bytes.
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            component->deleteAllTextElements();
            component->addTextElement (componentState.toBase64Encoding());
        }

        juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    namespace
    {
        // A host's read-only stream over the bytes of a component state.
        class HostStateStream final : public Steinberg::IBStream,
                                      public Steinberg::ISizeableStream
        {
        public:
            // Holds only a reference to the bytes, so the block must outlive every reference taken
            // on the stream.
            HostStateStream (const juce::MemoryBlock& bytesToGive, StateStream kindOfStream)
                : bytes (bytesToGive), kind (kindOfStream)
            {
            }

            // Always answers for FUnknown and IBStream. ISizeableStream is offered only for sized
            // and sizedInPieces streams, so an unsized stream gives the plug-in no way to ask its
            // size. Each successful answer adds a reference that the caller must release.
            Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
            {
                using Steinberg::FUnknownPrivate::iidEqual;

                if (iidEqual (iid, Steinberg::FUnknown::iid) || iidEqual (iid, Steinberg::IBStream::iid))
                    return share (static_cast<Steinberg::IBStream*> (this), object);

                if (kind != StateStream::unsized && iidEqual (iid, Steinberg::ISizeableStream::iid))
                    return share (static_cast<Steinberg::ISizeableStream*> (this), object);

                *object = nullptr;
                return Steinberg::kNoInterface;
            }

            // The count starts at 1, the creator's reference, and is atomic so releases may come
            // from any thread.
            Steinberg::uint32 PLUGIN_API addRef() override   { return (Steinberg::uint32) ++references; }

            Steinberg::uint32 PLUGIN_API release() override
            {
                // The object deletes itself when the last reference goes, so it must be created
                // with new.
                const auto left = --references;

                if (left == 0)
                    delete this;

                return (Steinberg::uint32) left;
            }

            Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
            {
                // sizedInPieces hands out at most 97 bytes per call, however many were asked for,
                // so a reader that expects one read to return everything gets less.
                const auto piece = kind == StateStream::sizedInPieces ? (juce::int64) 97 : (juce::int64) numBytes;
                // Clamped to what is left. With 300 bytes, position 250 and 100 requested, a sized
                // stream gives 50, and sizedInPieces' 97 is capped to 50 too; at the end the count
                // is 0.
                const auto count = juce::jlimit ((juce::int64) 0, juce::jmin ((juce::int64) numBytes, piece),
                                                 (juce::int64) bytes.getSize() - position);

                if (count > 0)
                    std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) count);

                position += count;

                if (numBytesRead != nullptr)
                    *numBytesRead = (Steinberg::int32) count;

                // The end of the data shows only as a count below the request, never as an error
                // code.
                return Steinberg::kResultOk;
            }

            // The stream is read-only, so writing is refused.
            Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override
            {
                return Steinberg::kNotImplemented;
            }

            Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
            {
                // kIBSeekSet and any other mode count from 0. The target may equal the size but
                // not go past it or below 0: with 300 bytes, seeking 10 from the end is rejected,
                // while -10 lands at 290.
                const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (juce::int64) bytes.getSize() : 0;

                if (base + pos < 0 || base + pos > (juce::int64) bytes.getSize())
                    return Steinberg::kInvalidArgument;

                position = base + pos;
                // Reports the new position back through tell.
                return tell (result);
            }

            Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
            {
                if (pos != nullptr)
                    *pos = position;

                return Steinberg::kResultOk;
            }

            Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
            {
                // Reachable only through ISizeableStream, which unsized streams never hand out.
                size = (Steinberg::int64) bytes.getSize();
                return Steinberg::kResultOk;
            }

            Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override
            {
                // The size is fixed by the given bytes.
                return Steinberg::kNotImplemented;
            }

        private:
            template <typename Interface>
            Steinberg::tresult share (Interface* face, void** object)
            {
                // The reference is added before the pointer is handed out, as queryInterface's
                // contract requires.
                addRef();
                *object = face;
                return Steinberg::kResultOk;
            }

            const juce::MemoryBlock& bytes;
            const StateStream kind;
            // Read offset into bytes; every successful seek keeps it between 0 and the size.
            juce::int64 position = 0;
            std::atomic<int> references { 1 };
        };
    }

    bool setStateOfComponent (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentState,
                              StateStream stream)
    {
        // The extensions visitor reaches the VST3 interfaces behind a JUCE instance. Only a VST3
        // client sets component, so any other format leaves it null.
        struct ComponentOfPlugin final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override  { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        ComponentOfPlugin visitor;
        plugin.getExtensions (visitor);
        auto* component = visitor.component;

        if (component == nullptr)
            return false;

        // Created holding the constructor's single reference. The plug-in adds its own if it keeps
        // the stream, and the release below drops the creator's.
        auto* hostStream = new HostStateStream (componentState, stream);
        const auto result = component->setState (hostStream);
        hostStream->release();
        // Only kResultOk counts as loaded.
        return result == Steinberg::kResultOk;
    }

    bool readBankChunk (const juce::MemoryBlock& componentState, BankChunk& result)
    {
        // Reads from the block without copying it; every integer is big-endian.
        juce::MemoryInputStream in (componentState, false);
        const auto total = (juce::int64) componentState.getSize();

        const auto readTag = [&in]
        {
            return (juce::uint32) in.readIntBigEndian();
        };

        // Requires at least 16 bytes starting with the VstW tag. The length test comes first, so a
        // short block is never read.
        if (total < 16 || readTag() != (juce::uint32) juce::ByteOrder::bigEndianInt ("VstW"))
            return false;

        // The header size counts from byte 8, after the tag and this field.
        const auto headerSize = in.readIntBigEndian();

        // The header must leave room for the 160-byte bank prefix after it: with headerSize 8,
        // total must be at least 176.
        if (headerSize < 8 || 8 + (juce::int64) headerSize + 160 > total)
            return false;

        // The bank begins right after the header, at 8 + headerSize, which is 16 in that example.
        in.setPosition (8 + headerSize);
        const auto bankStart = in.getPosition();

        if (readTag() != (juce::uint32) juce::ByteOrder::bigEndianInt ("CcnK"))
            return false;

        // byteSize is the bank's declared size, checked against the chunk size below.
        const auto byteSize = in.readIntBigEndian();

        if (readTag() != (juce::uint32) juce::ByteOrder::bigEndianInt ("FBCh"))
            return false;

        in.readIntBigEndian(); // bank format version
        // fxID and fxVersion are stored before the chunk checks, so they may be filled even when
        // the call returns false.
        result.fxID = (juce::uint32) in.readIntBigEndian();
        result.fxVersion = (juce::uint32) in.readIntBigEndian();

        // The chunk size sits 156 bytes into the bank, and the chunk itself follows at 160.
        in.setPosition (bankStart + 156);
        const auto chunkSize = in.readIntBigEndian();

        // byteSize must equal 152 + chunkSize and the chunk must fit in the block. A 100-byte
        // chunk needs byteSize 252 and, with bankStart 16, a total of at least 276.
        if (chunkSize < 0 || byteSize != 152 + chunkSize || bankStart + 160 + chunkSize > total)
            return false;

        // result.chunk is resized to exactly the chunk, replacing whatever it held.
        result.chunk.setSize ((size_t) chunkSize);
        in.read (result.chunk.getData(), chunkSize);
        return true;
    }

    //==============================================================================
    // The top-level window: it follows the editor's size as the plug-in sets it.
    class EditorHolder : public juce::Component
    {
    public:
        // When the plug-in resizes its editor, the window takes the same width and height.
        void childBoundsChanged (juce::Component* child) override
        {
            if (child != nullptr)
                setSize (child->getWidth(), child->getHeight());
        }
    };

    bool canShowWindows()
    {
        return canReachDisplay();
    }

    EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin)
    {
        // Without a display no editor is created, so isOpen stays false.
        if (! canShowWindows())
            return;

        // A plug-in without an editor yields null here, and then no window is made either.
        editor = plugin.createEditorIfNeeded();

        if (editor == nullptr)
            return;

        // content is set only once the window is on the desktop, so capture and click find a
        // window only when it holds an editor.
        auto holder = std::make_unique<EditorHolder>();
        holder->setOpaque (true);
        holder->setSize (editor->getWidth(), editor->getHeight());
        holder->addAndMakeVisible (editor);
        // Placed at (40, 40) on the desktop with a taskbar entry, like a host's plug-in window.
        holder->setTopLeftPosition (40, 40);
        holder->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        holder->setVisible (true);
        holder->toFront (false);
        content = std::move (holder);
    }

    EditorWindow::~EditorWindow()
    {
        // The host deletes the editor before the window, and both before the plug-in.
        delete editor;
        content.reset();
    }

    juce::Rectangle<int> EditorWindow::getEditorBounds() const
    {
        // Returns an empty rectangle when no editor was opened.
        return editor != nullptr ? editor->getBounds() : juce::Rectangle<int>();
    }

    static juce::Image captureWindow (unsigned long window, int width, int height)
    {
        std::vector<std::uint32_t> pixels;

        // Pixels arrive row-major, one 32-bit value per pixel; any read failure gives an invalid
        // image.
        if (! readWindowPixels (window, width, height, pixels))
            return {};

        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixelColour (x, y, juce::Colour (pixels[(size_t) y * (size_t) width + (size_t) x]));

        return image;
    }

    static unsigned long windowOf (const juce::Component* content)
    {
        auto* peer = content != nullptr ? content->getPeer() : nullptr;
        // The peer's native handle is used as the X window id. No content or no peer gives 0,
        // which capture and click treat as no window.
        return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0ul;
    }

    juce::Image EditorWindow::capture() const
    {
        const auto window = windowOf (content.get());
        // Captures the whole holder, which has the editor's size because it follows the editor.
        return window != 0 ? captureWindow (window, content->getWidth(), content->getHeight()) : juce::Image();
    }

    bool EditorWindow::click (juce::Point<int> positionInEditor) const
    {
        const auto window = windowOf (content.get());

        if (window == 0 || editor == nullptr)
            return false;

        // Converts to the holder's coordinates: the editor's offset within it plus the requested
        // point.
        const auto position = editor->getBounds().getPosition() + positionInEditor;
        return clickInWindow (window, position.x, position.y);
    }

    //==============================================================================
    juce::Array<DesktopWindow> shownWindows()
    {
        juce::Array<DesktopWindow> windows;

        for (const auto& shown : listShownWindows())
            windows.add ({ shown.id, juce::String::fromUTF8 (shown.title.data(), (int) shown.title.size()),
                           shown.width, shown.height });

        return windows;
    }

    DesktopWindow waitForWindowTitled (const juce::String& title, int maximumMilliseconds)
    {
        // Checks first, then pumps 20 ms at a time. With 50 ms allowed it looks at 0, 20, 40 and
        // 60 ms and gives up after the last look; with 0 it looks once.
        for (int waited = 0;; waited += 20)
        {
            for (const auto& window : shownWindows())
                if (window.title == title)
                    return window;

            if (waited >= maximumMilliseconds)
                return {};

            pumpMessages (20);
        }
    }

    juce::Image capture (const DesktopWindow& window)
    {
        // Uses the size recorded when the window was listed.
        return captureWindow (window.id, window.width, window.height);
    }

    //==============================================================================
    AudioThread::AudioThread (juce::AudioPluginInstance& p, double sampleRate, int samplesPerBlock)
        : juce::Thread ("Tarnwick host audio"), plugin (p), rate (sampleRate), blockSize (samplesPerBlock)
    {
        // Forces single precision because run works on a float buffer, and prepares before the
        // thread starts so the first block meets a prepared plug-in.
        plugin.setProcessingPrecision (juce::AudioProcessor::singlePrecision);
        plugin.prepareToPlay (rate, blockSize);
        startThread (juce::Thread::Priority::high);
    }

    AudioThread::~AudioThread()
    {
        // The thread is stopped, waiting up to 5 s, before the plug-in's resources are released.
        stopThread (5000);
        plugin.releaseResources();
    }

    void AudioThread::run()
    {
        const auto mainIn = plugin.getMainBusNumInputChannels();
        // The buffer holds every channel of all buses, with at least one.
        const auto channels = juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        DrumSignal signal (rate);

        // Block duration in milliseconds: 512 samples at 48000 Hz is about 10.67 ms.
        const auto blockMs = 1000.0 * blockSize / rate;
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            buffer.clear();
            signal.render (buffer, 0, mainIn, blockSize);
            processBlock (plugin, buffer);

            // Deadlines accumulate from the start rather than from each wake-up, so rounding in
            // the wait does not drift the pace. If processing falls behind, blocks run back to
            // back until it catches up.
            due += blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();

            if (wait > 0)
                Thread::wait ((int) wait);
        }
    }

    //==============================================================================
    void pumpMessages (int milliseconds)
    {
        // Runs the message loop on the calling thread for the given time, dispatching pending
        // messages and repaints.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // Fails on an invalid image or when the folder cannot be created; a folder that already
        // exists is fine.
        if (! image.isValid() || ! file.getParentDirectory().createDirectory())
            return false;

        // The old file is deleted first because JUCE's FileOutputStream appends to an existing
        // file rather than truncating it.
        file.deleteFile();
        juce::FileOutputStream out (file);

        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
