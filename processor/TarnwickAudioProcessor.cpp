#include "processor/TarnwickAudioProcessor.h"

#include "editor/TarnwickAudioProcessorEditor.h"

// Placeholder bodies: replaced by the processor's implementation.
TarnwickAudioProcessor::TarnwickAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true))
{
    engine = std::make_unique<CompressorEngine>();
}

TarnwickAudioProcessor::~TarnwickAudioProcessor() = default;
const juce::String TarnwickAudioProcessor::getName() const { return "Tarnwick"; }
void TarnwickAudioProcessor::releaseResources() {}
bool TarnwickAudioProcessor::supportsDoublePrecisionProcessing() const { return true; }
double TarnwickAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TarnwickAudioProcessor::acceptsMidi() const { return false; }
bool TarnwickAudioProcessor::producesMidi() const { return false; }
bool TarnwickAudioProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* TarnwickAudioProcessor::createEditor() { return new TarnwickAudioProcessorEditor (*this); }
bool TarnwickAudioProcessor::hasEditor() const { return true; }
int TarnwickAudioProcessor::getNumPrograms() { return 1; }
int TarnwickAudioProcessor::getCurrentProgram() { return 0; }
void TarnwickAudioProcessor::setCurrentProgram (int) {}
const juce::String TarnwickAudioProcessor::getProgramName (int) { return {}; }
void TarnwickAudioProcessor::changeProgramName (int, const juce::String&) {}
bool TarnwickAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const { return true; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarnwickAudioProcessor();
}
