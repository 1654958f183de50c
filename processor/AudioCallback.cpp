#include "processor/TarnwickAudioProcessor.h"

// Placeholder bodies: replaced by the audio callbacks and metering.
void TarnwickAudioProcessor::prepareToPlay (double, int) {}
void TarnwickAudioProcessor::processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) {}
void TarnwickAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
int TarnwickAudioProcessor::levelToLedStep (double) { return 0; }
int TarnwickAudioProcessor::gainReductionToLedStep (double) { return 0; }
void TarnwickAudioProcessor::resetInputPeakHold() {}
void TarnwickAudioProcessor::resetOutputPeakHold() {}
void TarnwickAudioProcessor::resetGainReductionHold() {}
