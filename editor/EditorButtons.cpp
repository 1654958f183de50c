#include "editor/TarnwickAudioProcessorEditor.h"

// Placeholder bodies: replaced by the editor's button handling and dialogs.
void TarnwickAudioProcessorEditor::buttonClicked (juce::Button*) {}
void TarnwickAudioProcessorEditor::showAboutWindow (const juce::String&, const juce::String&) {}
void TarnwickAudioProcessorEditor::showUpdatePrompt (const juce::String&, const juce::String&, const juce::String&) {}
void TarnwickAudioProcessorEditor::closeAboutWindow (int) {}
void TarnwickAudioProcessorEditor::handleUpdatePromptResult (int) {}
