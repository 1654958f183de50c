#include "processor/TarnwickAudioProcessor.h"

// Placeholder bodies: replaced by the update check.
void TarnwickAudioProcessor::startWorkerThread() {}
void TarnwickAudioProcessor::checkForUpdate() {}
