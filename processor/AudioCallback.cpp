#include "processor/TarnwickAudioProcessor.h"
#include "processor/ParameterAssignment.h"

#include <cmath>

// The meters are shared with the message thread without locks.
static_assert (std::atomic<double>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

namespace
{
    // Upper edges of the segmented meters' steps; step 11 starts at the last one.
    // 1.001 rather than 1.0 so that a full-scale peak does not light the top segment.
    constexpr double levelLedThresholds[11] =
        { 1e-5, 0.00398, 0.01584, 0.06309, 0.12589, 0.25118, 0.35481, 0.50118, 0.70794, 1.001, 1.41253 };

    constexpr double gainReductionLedThresholds[11] =
        { 1.1, 1.41253, 1.99526, 2.81838, 3.98107, 5.62341, 7.94328, 11.22018, 15.84893, 22.38721, 31.62277 };

    int stepFor (double x, const double (&thresholds)[11]) noexcept
    {
        if (std::isnan (x))
            return 0;

        for (int i = 0; i < 11; ++i)
            if (x < thresholds[i])
                return i;

        return 11;
    }

    double flushTiny (double x) noexcept
    {
        return std::abs (x) < 1e-8 ? 0.0 : x;
    }

    bool isOn (const juce::AudioParameterBool& p) noexcept
    {
        return p.get();
    }

    // Raises a hold to x (a NaN leaves it alone). A reset stored by the message thread
    // in the meantime is not overwritten: the maximum is taken again from the reset value.
    double raiseHold (std::atomic<double>& hold, double x) noexcept
    {
        auto current = hold.load (std::memory_order_relaxed);

        for (;;)
        {
            const auto raised = std::fmax (x, current);

            if (hold.compare_exchange_weak (current, raised, std::memory_order_relaxed))
                return raised;
        }
    }

    double levelHoldDb (double hold) noexcept
    {
        const auto db = 20.0 * std::log10 (hold);
        return db < -99.9 ? -99.9 : db;
    }
}

int TarnwickAudioProcessor::levelToLedStep (double level)
{
    return stepFor (level, levelLedThresholds);
}

int TarnwickAudioProcessor::gainReductionToLedStep (double ratio)
{
    return stepFor (ratio, gainReductionLedThresholds);
}

void TarnwickAudioProcessor::resetInputPeakHold()       { inputPeakHold.store (1e-7, std::memory_order_relaxed); }
void TarnwickAudioProcessor::resetOutputPeakHold()      { outputPeakHold.store (1e-7, std::memory_order_relaxed); }
void TarnwickAudioProcessor::resetGainReductionHold()   { gainReductionHold.store (1.0, std::memory_order_relaxed); }

void TarnwickAudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    engine->reset();

    // Room for the largest block on every channel the host may hand over, so that
    // single-precision blocks are converted without allocating.
    const auto numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    conversionBuffer.setSize (numChannels, juce::jmax (0, maximumExpectedSamplesPerBlock), false, false, true);
}

void TarnwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // No denormal flushing around the conversions: it would turn subnormal floats into
    // 0, and a bypassed block must come back exactly as it came in. The prepared
    // storage is reused; it grows only if a host exceeds the size it announced.
    conversionBuffer.makeCopyOf (buffer, true);
    processBlock (conversionBuffer, midiMessages);
    buffer.makeCopyOf (conversionBuffer, true);
}

void TarnwickAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    const auto n = buffer.getNumSamples();
    auto mainBus = getBusBuffer (buffer, true, 0);
    auto sideChainBus = getBusBuffer (buffer, true, 1);
    const auto fs = getSampleRate();

    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    for (auto ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, n);

    const auto mono = mainBus.getNumChannels() < 2 || numOutputs < 2;
    const auto hasMain = mainBus.getNumChannels() > 0;

    const double* readL  = hasMain ? mainBus.getReadPointer (0) : nullptr;
    double*       writeL = hasMain ? mainBus.getWritePointer (0) : nullptr;
    const double* readR  = mono ? readL  : mainBus.getReadPointer (1);
    double*       writeR = mono ? writeL : mainBus.getWritePointer (1);

    // Keep the side-chain filter's band the right way round.
    {
        const auto oldHpf = hpfParam->get();
        const auto oldLpf = lpfParam->get();

        if (oldHpf > oldLpf)
        {
            ParameterAssignment::assign (*hpfParam, oldLpf);
            ParameterAssignment::assign (*lpfParam, oldHpf);
        }
    }

    const auto inputGain = CompressorEngine::gainFromNormalised ((double) inputParam->get());
    const auto numChannels = buffer.getNumChannels();

    inputPeakL = flushTiny (numChannels > 0 ? buffer.getMagnitude (0, 0, n) * inputGain : 0.0);
    inputPeakR = mono ? 0.0 : flushTiny (buffer.getMagnitude (1, 0, n) * inputGain);

    engine->setHighPass (fs, (double) hpfParam->get() * 20000.0 + 10.0, 0.8);
    engine->setLowPass (fs, (double) lpfParam->get() * 20000.0 + 10.0, 0.8);

    if (! isOn (*enableParam))
        return;

    const double* sideChainL = nullptr;
    const double* sideChainR = nullptr;

    if (sideChainBus.getNumChannels() >= 1)
    {
        sideChainL = sideChainBus.getReadPointer (0);
        sideChainR = sideChainBus.getNumChannels() >= 2 ? sideChainBus.getReadPointer (1) : sideChainL;
    }

    if (readL == nullptr || readR == nullptr || writeL == nullptr || writeR == nullptr)
        return;

    {
        // Decaying envelopes and filter tails would otherwise crawl through subnormal
        // numbers in a silent passage; only the engine's frames run flushed.
        juce::ScopedNoDenormals noDenormals;

        for (int i = 0; i < n; ++i)
        {
            const auto scL = sideChainL != nullptr ? flushTiny (sideChainL[i]) : 0.0;
            const auto scR = sideChainR != nullptr ? flushTiny (sideChainR[i]) : 0.0;

            engine->processSample (readL[i], readR[i], scL, scR, writeL + i, writeR + i, fs,
                                   (double) inputParam->get(),
                                   (double) outputParam->get(),
                                   (double) dryWetParam->get(),
                                   (double) thresholdParam->get(),
                                   (double) ratioParam->get(),
                                   (double) attackParam->get(),
                                   (double) releaseParam->get(),
                                   (double) kneeParam->get(),
                                   (double) chLinkParam->get(),
                                   (double) peakRmsParam->get(),
                                   isOn (*sideChainParam),
                                   isOn (*msParam),
                                   isOn (*autoReleaseParam),
                                   isOn (*limitParam),
                                   mono);
        }
    }

    outputPeakL = buffer.getMagnitude (0, 0, n);
    outputPeakR = mono ? 0.0 : buffer.getMagnitude (1, 0, n);

    const auto outputGain = CompressorEngine::gainFromNormalised ((double) outputParam->get());
    const auto peakRatio = std::fmax (inputPeakL, inputPeakR)
                         / std::fmax (outputPeakL / outputGain, outputPeakR / outputGain);

    const auto gainReduction = isOn (*sideChainParam) ? std::pow (10.0, engine->gainReductionDb / 20.0)
                                                      : peakRatio;

    gainReductionLedStep.store (gainReductionToLedStep (gainReduction), std::memory_order_relaxed);

    const auto inHold = raiseHold (inputPeakHold, std::fmax (inputPeakL, inputPeakR));
    inputPeakHoldDb.store (levelHoldDb (inHold), std::memory_order_relaxed);

    const auto outHold = raiseHold (outputPeakHold, std::fmax (outputPeakL, outputPeakR));
    outputPeakHoldDb.store (levelHoldDb (outHold), std::memory_order_relaxed);

    const auto grHold = raiseHold (gainReductionHold, gainReduction);
    gainReductionHoldDb.store (20.0 * std::log10 (grHold), std::memory_order_relaxed);

    inputLedStepL.store (levelToLedStep (inputPeakL), std::memory_order_relaxed);
    inputLedStepR.store (levelToLedStep (inputPeakR), std::memory_order_relaxed);
    outputLedStepL.store (levelToLedStep (outputPeakL), std::memory_order_relaxed);
    outputLedStepR.store (levelToLedStep (outputPeakR), std::memory_order_relaxed);
}
