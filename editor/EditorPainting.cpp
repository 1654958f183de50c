#include "editor/TarnwickAudioProcessorEditor.h"

// Placeholder bodies: replaced by the editor's painting.
void TarnwickAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff555555)); }
void TarnwickAudioProcessorEditor::drawNumericReadout (juce::Graphics&, int, int, bool, int, double, bool) {}
void TarnwickAudioProcessorEditor::drawDigitGlyph (juce::Graphics&, int, int, char) {}
int TarnwickAudioProcessorEditor::levelMeterHeight (int) { return 0; }
int TarnwickAudioProcessorEditor::gainReductionMeterHeight (int) { return 0; }
