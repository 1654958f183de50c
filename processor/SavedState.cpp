#include "processor/TarnwickAudioProcessor.h"
#include "processor/ParameterAssignment.h"

#include <cmath>

namespace
{
    const char* const stateTag = "MYPLUGINSETTINGS";

    // One entry per saved attribute, in the order they are written and read; saved
    // projects depend on the names.
    struct SavedAttribute
    {
        const char* attribute;
        juce::AudioParameterBool* TarnwickAudioProcessor::* switchMember;
        juce::AudioParameterFloat* TarnwickAudioProcessor::* knobMember;
    };

    using P = TarnwickAudioProcessor;

    const SavedAttribute savedAttributes[] =
    {
        { "dbEnable",      &P::enableParam,      nullptr },
        { "dbHPF",         nullptr,              &P::hpfParam },
        { "dbLPF",         nullptr,              &P::lpfParam },
        { "dbCH_link",     nullptr,              &P::chLinkParam },
        { "dbPeakRMS",     nullptr,              &P::peakRmsParam },
        { "dbThreshold",   nullptr,              &P::thresholdParam },
        { "dbRatio",       nullptr,              &P::ratioParam },
        { "dbKnee",        nullptr,              &P::kneeParam },
        { "dbAttack",      nullptr,              &P::attackParam },
        { "dbRelease",     nullptr,              &P::releaseParam },
        { "dbSideChain",   &P::sideChainParam,   nullptr },
        { "dbMS",          &P::msParam,          nullptr },
        { "dbAutoRelease", &P::autoReleaseParam, nullptr },
        { "dbLimit",       &P::limitParam,       nullptr },
        { "dbInput",       nullptr,              &P::inputParam },
        { "dbOutput",      nullptr,              &P::outputParam },
        { "dbDryWet",      nullptr,              &P::dryWetParam },
    };
}

void TarnwickAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);

    for (const auto& entry : savedAttributes)
    {
        if (entry.switchMember != nullptr)
            xml.setAttribute (entry.attribute, (this->*entry.switchMember)->get() ? 1 : 0);
        else
            xml.setAttribute (entry.attribute, (double) (this->*entry.knobMember)->get());
    }

    copyXmlToBinary (xml, destData);
}

void TarnwickAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    // Each parameter is set as soon as its attribute is read; unchanged ones are not
    // announced to the host.
    for (const auto& entry : savedAttributes)
    {
        if (entry.switchMember != nullptr)
        {
            auto& parameter = *(this->*entry.switchMember);
            const auto number = xml->getDoubleAttribute (entry.attribute, parameter.get() ? 1.0 : 0.0);
            ParameterAssignment::assign (parameter, number != 0.0);
        }
        else
        {
            auto& parameter = *(this->*entry.knobMember);
            const auto number = xml->getDoubleAttribute (entry.attribute, (double) parameter.get());

            // A "nan" in a damaged file would otherwise end up as the parameter's value.
            if (std::isnan (number))
                continue;

            ParameterAssignment::assign (parameter, (float) number);
        }
    }
}
