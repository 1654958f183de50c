#pragma once

#include "processor/TarnwickAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Saved-state blobs built by hand: JUCE's binary XML header around a text.
namespace StateBlobs
{
    inline const char* const defaultText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS dbEnable=\"1\" dbHPF=\"0.0\" dbLPF=\"1.0\""
        " dbCH_link=\"0.699999988079071\" dbPeakRMS=\"0.2049999982118607\" dbThreshold=\"0.8790000081062317\""
        " dbRatio=\"0.1780000030994415\" dbKnee=\"0.06589999794960022\" dbAttack=\"0.009999999776482582\""
        " dbRelease=\"0.06700000166893005\" dbSideChain=\"0\" dbMS=\"0\" dbAutoRelease=\"0\" dbLimit=\"0\""
        " dbInput=\"0.5\" dbOutput=\"0.5\" dbDryWet=\"1.0\"/>";

    inline std::string header (std::uint32_t magic, std::int32_t length)
    {
        std::string h (8, '\0');
        for (int i = 0; i < 4; ++i)
        {
            h[(size_t) i] = (char) ((magic >> (8 * i)) & 0xff);
            h[(size_t) i + 4] = (char) (((std::uint32_t) length >> (8 * i)) & 0xff);
        }
        return h;
    }

    // The binary XML wrapper around a text, with a correct length field unless one is given.
    inline std::string blob (const std::string& text, std::optional<std::int32_t> length = {})
    {
        return header (0x21324356, length.value_or ((std::int32_t) text.size())) + text + std::string (1, '\0');
    }

    inline std::string element (const std::string& attributes, const std::string& tag = "MYPLUGINSETTINGS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + " " + attributes + "/>";
    }

    inline void restore (TarnwickAudioProcessor& p, const std::string& bytes)
    {
        p.setStateInformation (bytes.data(), (int) bytes.size());
    }

    inline std::vector<float> defaults()
    {
        return { 1.0f, 0.0f, 1.0f, 0.7f, 0.205f, 0.879f, 0.178f, 0.0659f, 0.01f, 0.067f,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f };
    }

    // A blob and what restoring it into a processor at its defaults must do.
    struct StateCase
    {
        const char* what;
        std::string bytes;
        std::map<juce::String, float> changed;   // parameter ID -> value after restoring; the rest keep defaults
    };

    // Keeps test names readable: the blob itself is printed only by the case's name.
    inline void PrintTo (const StateCase& c, std::ostream* out) { *out << c.what; }

    inline std::string caseName (const ::testing::TestParamInfo<StateCase>& info)
    {
        return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    }
}

class SavedStateReading : public ::testing::TestWithParam<StateBlobs::StateCase> {};
