#include "processor/TarnwickAudioProcessor.h"

// Placeholder bodies: replaced by the saved state.
void TarnwickAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void TarnwickAudioProcessor::setStateInformation (const void*, int) {}
