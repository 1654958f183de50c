#include "processor/TarnwickAudioProcessor.h"
#include "processor/ParameterAssignment.h"
#include "processor/StateBlobReader.h"

#include <cmath>
#include <limits>
#include <optional>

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

    // Attribute names are matched exactly; a missing one leaves its parameter alone.
    std::optional<double> readAttribute (const juce::XmlElement& xml, const char* name)
    {
        if (! xml.hasAttribute (name))
            return std::nullopt;

        return StateBlobReader::readNumber (xml.getStringAttribute (name));
    }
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
    const auto xml = StateBlobReader::readDocument (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;

    // Each parameter is set as soon as its attribute is read; unchanged ones are not
    // announced to the host.
    for (const auto& entry : savedAttributes)
    {
        const auto number = readAttribute (*xml, entry.attribute);

        if (! number.has_value())
            continue;

        if (entry.switchMember != nullptr)
        {
            ParameterAssignment::assign (*(this->*entry.switchMember), *number != 0.0);
        }
        else
        {
            // A "nan" in a damaged file would otherwise end up as the parameter's value.
            if (std::isnan (*number))
                continue;

            // Narrowing a double beyond float's range is undefined; the parameter limits
            // such a value to 0 or 1 either way.
            constexpr auto floatMax = (double) std::numeric_limits<float>::max();
            ParameterAssignment::assign (*(this->*entry.knobMember), (float) juce::jlimit (-floatMax, floatMax, *number));
        }
    }
}
