#pragma once

#include "editor/TarnwickAudioProcessorEditor.h"
#include "processor/MakerWebsite.h"

#include <memory>

namespace EditorTests
{
    // Nothing listens on port 1, so the processor's update check fails at once and
    // leaves updateAvailable false without touching the network.
    inline const juce::String refusingServerAddress { "http://127.0.0.1:1" };

    // A processor and its editor. The editor's timer is stopped: the tests set the
    // switches, readout values and meter steps themselves.
    struct EditorUnderTest
    {
        explicit EditorUnderTest (const juce::String& makerAddress = refusingServerAddress)
            : previousMakerAddress (MakerWebsite::getAddress())
        {
            MakerWebsite::setAddressForTesting (makerAddress);
            processor = std::make_unique<TarnwickAudioProcessor>();
            editor = std::make_unique<TarnwickAudioProcessorEditor> (*processor);
            editor->stopTimer();
        }

        ~EditorUnderTest()
        {
            editor.reset();
            processor.reset();
            MakerWebsite::setAddressForTesting (previousMakerAddress);
        }

        const juce::String previousMakerAddress;
        std::unique_ptr<TarnwickAudioProcessor> processor;
        std::unique_ptr<TarnwickAudioProcessorEditor> editor;
    };

    inline void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}
