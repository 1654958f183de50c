/*
 * Sets up the processor with stereo main input and output, a stereo side-chain input, the
 * seventeen parameters, the engine and the meter state, and starts the update worker last. The
 * destructor joins that worker before it releases the engine. Parameters are made by small helpers
 * and registered with addParameter, which gives ownership to the AudioProcessor base. The raw
 * member pointers stay for direct reads. The other methods report fixed capabilities:
 * double-precision processing, no MIDI, one unnamed program, and a main bus that must be mono or
 * stereo with matching input and output.
 */
#include "processor/TarnwickAudioProcessor.h"

#include "editor/TarnwickAudioProcessorEditor.h"

namespace
{
    juce::AudioParameterBool* makeSwitch (const char* id, const char* name, bool defaultValue)
    {
        return new juce::AudioParameterBool (juce::ParameterID { id, 0 }, name, defaultValue);
    }

    // Made with the min/max/default constructor (its text keeps two decimals); the
    // range is then swapped for a finer 0.001 grid.
    juce::AudioParameterFloat* makeKnob (const char* id, const char* name, float defaultValue)
    {
        return new juce::AudioParameterFloat (juce::ParameterID { id, 0 }, name, 0.0f, 1.0f, defaultValue);
    }
}

TarnwickAudioProcessor::TarnwickAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true))
{
    // Created before the parameters and well before the worker thread starts.
    engine = std::make_unique<CompressorEngine>();

    auto addSwitch = [this] (juce::AudioParameterBool*& member, const char* id, const char* name, bool defaultValue)
    {
        member = makeSwitch (id, name, defaultValue);
        // The base class now owns the parameter; the member keeps a non-owning pointer for the
        // editor and the saved-state code.
        addParameter (member);
    };

    auto addKnob = [this] (juce::AudioParameterFloat*& member, const char* id, const char* name, float defaultValue)
    {
        member = makeKnob (id, name, defaultValue);
        // Still 0 to 1 with skew 1 and no symmetric skew, but values converted through the range
        // now snap to 0.001 steps, so 0.0659 would become 0.066.
        member->range = juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f, false);
        addParameter (member);
    };

    // The order is the parameter index hosts see; saved projects rely on it.
    addSwitch (enableParam,      "dbEnable",      "Enable",       true);
    addKnob   (hpfParam,         "dbHPF",         "HPF",          0.0f);
    addKnob   (lpfParam,         "dbLPF",         "LPF",          1.0f);
    addKnob   (chLinkParam,      "dbCH_link",     "CH Link",      0.7f);
    addKnob   (peakRmsParam,     "dbPeakRMS",     "Peak/RMS",     0.205f);
    addKnob   (thresholdParam,   "dbThreshold",   "Threshold",    0.879f);
    addKnob   (ratioParam,       "dbRatio",       "Ratio",        0.178f);
    addKnob   (kneeParam,        "dbKnee",        "Knee",         0.0659f);
    addKnob   (attackParam,      "dbAttack",      "Attack",       0.01f);
    addKnob   (releaseParam,     "dbRelease",     "Release",      0.067f);
    addSwitch (sideChainParam,   "dbSideChain",   "Side Chain",   false);
    addSwitch (msParam,          "dbMS",          "M/S",          false);
    addSwitch (autoReleaseParam, "dbAutoRelease", "Auto Release", false);
    addSwitch (limitParam,       "dbLimit",       "Limit",        false);
    addKnob   (inputParam,       "dbInput",       "Input",        0.5f);
    addKnob   (outputParam,      "dbOutput",      "Output",       0.5f);
    addKnob   (dryWetParam,      "dbDryWet",      "Dry/Wet",      1.0f);

    // Resets the meters to silence: no LED lit, peak holds at level 0 and -99.9 dB, and the
    // gain-reduction hold at ratio 1, which is 0 dB.
    inputLedStepL = 0;
    inputLedStepR = 0;
    outputLedStepL = 0;
    outputLedStepR = 0;
    gainReductionLedStep = 0;
    inputPeakHold = 0.0;
    outputPeakHold = 0.0;
    gainReductionHold = 1.0;
    inputPeakHoldDb = -99.9;
    outputPeakHoldDb = -99.9;
    gainReductionHoldDb = 0.0;

    // Last: everything the update thread could touch exists by now.
    startWorkerThread();
}

TarnwickAudioProcessor::~TarnwickAudioProcessor()
{
    // The worker holds `this`; nothing may go before it has finished.
    if (updateThread.joinable())
        updateThread.join();

    // Released only after the join, so the engine outlives anything the worker still does.
    engine.reset();
}

const juce::String TarnwickAudioProcessor::getName() const { return "Tarnwick"; }
void TarnwickAudioProcessor::releaseResources() {}
// Double blocks are processed directly; float blocks go through conversionBuffer.
bool TarnwickAudioProcessor::supportsDoublePrecisionProcessing() const { return true; }
double TarnwickAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TarnwickAudioProcessor::acceptsMidi() const { return false; }
bool TarnwickAudioProcessor::producesMidi() const { return false; }
bool TarnwickAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TarnwickAudioProcessor::createEditor()
{
    // The editor keeps a reference to this processor, so it must be deleted before the processor.
    return new TarnwickAudioProcessorEditor (*this);
}

bool TarnwickAudioProcessor::hasEditor() const { return true; }

// One fixed program; selecting or renaming programs has no effect.
int TarnwickAudioProcessor::getNumPrograms() { return 1; }
int TarnwickAudioProcessor::getCurrentProgram() { return 0; }
void TarnwickAudioProcessor::setCurrentProgram (int) {}
const juce::String TarnwickAudioProcessor::getProgramName (int) { return {}; }
void TarnwickAudioProcessor::changeProgramName (int, const juce::String&) {}

bool TarnwickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only mono or stereo output is accepted. The main input must equal it, so mono in with stereo
    // out is refused.
    const auto mainOutput = layouts.getMainOutputChannelSet();

    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
        return false;

    // The side chain may be anything, disabled included.
    return layouts.getMainInputChannelSet() == mainOutput;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper calls this once per instance and takes ownership of the result.
    return new TarnwickAudioProcessor();
}
