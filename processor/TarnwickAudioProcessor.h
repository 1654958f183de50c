#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/CompressorEngine.h"

// The plug-in's processor: buses, the 17 parameters, the audio callbacks that drive
// the CompressorEngine, the meter values the editor shows, the saved state and the
// one-time update check.
class TarnwickAudioProcessor : public juce::AudioProcessor
{
public:
    TarnwickAudioProcessor();
    ~TarnwickAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Meter steps 0..11 from a linear level or gain-reduction ratio.
    static int levelToLedStep (double level);
    static int gainReductionToLedStep (double ratio);

    // Called from the editor on the message thread: one store each.
    void resetInputPeakHold();
    void resetOutputPeakHold();
    void resetGainReductionHold();

    //==============================================================================
    // Members, in declared order. Public: the editor reads them through its reference.
    juce::AudioParameterBool* enableParam = nullptr;
    juce::AudioParameterBool* sideChainParam = nullptr;
    juce::AudioParameterBool* msParam = nullptr;
    juce::AudioParameterBool* autoReleaseParam = nullptr;
    juce::AudioParameterBool* limitParam = nullptr;

    juce::AudioParameterFloat* hpfParam = nullptr;
    juce::AudioParameterFloat* lpfParam = nullptr;
    juce::AudioParameterFloat* chLinkParam = nullptr;
    juce::AudioParameterFloat* peakRmsParam = nullptr;
    juce::AudioParameterFloat* thresholdParam = nullptr;
    juce::AudioParameterFloat* ratioParam = nullptr;
    juce::AudioParameterFloat* kneeParam = nullptr;
    juce::AudioParameterFloat* attackParam = nullptr;
    juce::AudioParameterFloat* releaseParam = nullptr;
    juce::AudioParameterFloat* inputParam = nullptr;
    juce::AudioParameterFloat* outputParam = nullptr;
    juce::AudioParameterFloat* dryWetParam = nullptr;

    std::atomic<int> inputLedStepL { 0 }, inputLedStepR { 0 };
    std::atomic<int> outputLedStepL { 0 }, outputLedStepR { 0 };
    std::atomic<int> gainReductionLedStep { 0 };

    std::atomic<double> inputPeakHoldDb { -99.9 }, outputPeakHoldDb { -99.9 }, gainReductionHoldDb { 0.0 };
    std::atomic<double> inputPeakHold { 0.0 }, outputPeakHold { 0.0 }, gainReductionHold { 1.0 };

    std::unique_ptr<CompressorEngine> engine;

    double inputPeakL = 0.0, inputPeakR = 0.0, outputPeakL = 0.0, outputPeakR = 0.0;

    std::atomic<bool> threadStarted { false };
    std::thread updateThread;
    std::atomic<bool> updateAvailable { false };

private:
    void startWorkerThread();
    void checkForUpdate();

    // Single-precision hosts: the block is converted into this buffer, which is sized
    // in prepareToPlay so that the audio thread does not allocate.
    juce::AudioBuffer<double> conversionBuffer;

    friend struct TarnwickAudioProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickAudioProcessor)
};
