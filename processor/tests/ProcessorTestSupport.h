/*
 * Shared GoogleTest helpers for the processor tests: an access struct that the processor must let
 * reach its private worker thread and conversion buffer, lookup of a parameter by ID, a snapshot
 * of every plain value, a listener that records host notifications, a bus-layout builder and a
 * repeatable test signal. Tests typically build a processor, attach a HostListener, act through
 * ParameterAssignment or the state calls, and then compare values snapshots.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

#include "processor/TarnwickAudioProcessor.h"

// Reaches the processor's private update-check machinery.
struct TarnwickAudioProcessorTestAccess
{
    static void startWorkerThread (TarnwickAudioProcessor& p) { p.startWorkerThread(); }

    // Joining blocks until the worker finishes; the joinable check makes a call with no running
    // thread, or a second call, do nothing.
    static void waitForUpdateCheck (TarnwickAudioProcessor& p)
    {
        if (p.updateThread.joinable())
            p.updateThread.join();
    }

    static bool workerIsJoinable (TarnwickAudioProcessor& p) { return p.updateThread.joinable(); }

    static const juce::AudioBuffer<double>& conversionBuffer (TarnwickAudioProcessor& p) { return p.conversionBuffer; }
};

namespace ProcessorTest
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    inline juce::RangedAudioParameter& parameter (TarnwickAudioProcessor& p, const juce::String& id)
    {
        // Searches in index order and returns the first ranged parameter whose ID matches; when
        // none matches it throws, because it has no reference to return.
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                if (ranged->paramID == id)
                    return *ranged;

        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // Every parameter's plain value, in index order (switches as 0 or 1).
    inline std::vector<float> values (TarnwickAudioProcessor& p)
    {
        std::vector<float> result;

        for (auto* param : p.getParameters())
        {
            if (auto* knob = dynamic_cast<juce::AudioParameterFloat*> (param))
                result.push_back (knob->get());
            else if (auto* sw = dynamic_cast<juce::AudioParameterBool*> (param))
                result.push_back (sw->get() ? 1.0f : 0.0f);
        }

        return result;
    }

    // Records what the host would hear from the processor.
    struct HostListener : juce::AudioProcessorListener
    {
        // The constructor registers the listener and the destructor removes it, which ties the
        // registration to the listener's scope; the listener must not outlive the processor it
        // refers to.
        explicit HostListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostListener() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
        {
            changes.push_back ({ index, newValue });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

        struct Change { int index; float value; };

        juce::AudioProcessor& processor;
        std::vector<Change> changes;
        int gestures = 0;
    };

    // Input bus 0 is the main input and input bus 1 is the side chain, the same order the
    // processor declares.
    inline juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out,
                                                     juce::AudioChannelSet sideChain)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sideChain);
        l.outputBuses.add (out);
        return l;
    }

    // A deterministic test signal: a decaying sine burst per channel.
    template <typename T>
    void fillSignal (juce::AudioBuffer<T>& buffer, double amplitude, int seed = 1)
    {
        // Sample i of channel ch is amplitude times sin(0.05·(i+1)·(ch+seed)), so channels differ,
        // a different seed gives a different signal, and even the first sample is nonzero.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (T) (amplitude * std::sin (0.05 * (i + 1) * (ch + seed))));
    }
}
