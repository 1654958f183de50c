#include "editor/TarnwickAudioProcessorEditor.h"

// Placeholder bodies: replaced by the editor's construction and binding.
TarnwickAudioProcessorEditor::TarnwickAudioProcessorEditor (TarnwickAudioProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    setSize (960, 512);
}

TarnwickAudioProcessorEditor::~TarnwickAudioProcessorEditor() = default;
void TarnwickAudioProcessorEditor::resized() {}
void TarnwickAudioProcessorEditor::sliderValueChanged (juce::Slider*) {}
void TarnwickAudioProcessorEditor::sliderDragStarted (juce::Slider*) {}
void TarnwickAudioProcessorEditor::sliderDragEnded (juce::Slider*) {}
void TarnwickAudioProcessorEditor::timerCallback() {}
juce::AudioParameterFloat* TarnwickAudioProcessorEditor::getParameterForSlider (juce::Slider*) { return nullptr; }
juce::AudioParameterBool* TarnwickAudioProcessorEditor::getParameterForButton (juce::Button*) { return nullptr; }
