#include "ProcessorTestSupport.h"
#include "processor/ParameterAssignment.h"

#include <map>
#include <optional>

using namespace ProcessorTest;

namespace
{
    const char* const defaultText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS dbEnable=\"1\" dbHPF=\"0.0\" dbLPF=\"1.0\""
        " dbCH_link=\"0.699999988079071\" dbPeakRMS=\"0.2049999982118607\" dbThreshold=\"0.8790000081062317\""
        " dbRatio=\"0.1780000030994415\" dbKnee=\"0.06589999794960022\" dbAttack=\"0.009999999776482582\""
        " dbRelease=\"0.06700000166893005\" dbSideChain=\"0\" dbMS=\"0\" dbAutoRelease=\"0\" dbLimit=\"0\""
        " dbInput=\"0.5\" dbOutput=\"0.5\" dbDryWet=\"1.0\"/>";

    std::string header (std::uint32_t magic, std::int32_t length)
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
    std::string blob (const std::string& text, std::optional<std::int32_t> length = {})
    {
        return header (0x21324356, length.value_or ((std::int32_t) text.size())) + text + std::string (1, '\0');
    }

    std::string element (const std::string& attributes, const std::string& tag = "MYPLUGINSETTINGS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + tag + " " + attributes + "/>";
    }

    void restore (TarnwickAudioProcessor& p, const std::string& bytes)
    {
        p.setStateInformation (bytes.data(), (int) bytes.size());
    }

    std::vector<float> defaults()
    {
        return { 1.0f, 0.0f, 1.0f, 0.7f, 0.205f, 0.879f, 0.178f, 0.0659f, 0.01f, 0.067f,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f };
    }
}

TEST (SavedState, DefaultBlobIsExact)
{
    TarnwickAudioProcessor p;
    juce::MemoryBlock state;
    state.append ("stale content that must go", 26);
    p.getStateInformation (state);

    ASSERT_EQ (state.getSize(), 419u);
    const auto* bytes = static_cast<const unsigned char*> (state.getData());

    const unsigned char head[] = { 0x56, 0x43, 0x32, 0x21, 0x9A, 0x01, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes, head, 8), 0);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes) + 8, 410), defaultText);
    EXPECT_EQ (bytes[418], 0);
}

TEST (SavedState, RoundTripRestoresEverythingAndAnnouncesNothingWhenUnchanged)
{
    TarnwickAudioProcessor source;
    ParameterAssignment::assign (*source.enableParam, false);
    ParameterAssignment::assign (*source.msParam, true);
    ParameterAssignment::assign (*source.ratioParam, 0.853f);
    ParameterAssignment::assign (*source.kneeParam, 0.004f);
    ParameterAssignment::assign (*source.hpfParam, 0.0f);
    ParameterAssignment::assign (*source.dryWetParam, 0.25f);

    juce::MemoryBlock state;
    source.getStateInformation (state);

    {
        HostListener host (source);
        source.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (host.changes.empty());
    }

    TarnwickAudioProcessor restored;
    HostListener host (restored);
    restored.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (values (restored), values (source));

    // Only the five parameters that differ from the defaults are announced, in table order.
    std::vector<int> announced;
    for (auto& c : host.changes)
        announced.push_back (c.index);
    EXPECT_EQ (announced, (std::vector<int> { 0, 6, 7, 11, 16 }));
}

struct StateCase
{
    const char* what;
    std::string bytes;
    std::map<juce::String, float> changed;   // parameter ID -> value after restoring; the rest keep defaults
};

class SavedStateReading : public ::testing::TestWithParam<StateCase> {};

TEST_P (SavedStateReading, AppliesWhatItCanAndNothingElse)
{
    const auto& c = GetParam();
    TarnwickAudioProcessor p;
    HostListener host (p);

    restore (p, c.bytes);

    auto expected = defaults();
    for (const auto& [id, value] : c.changed)
        expected[(size_t) parameter (p, id).getParameterIndex()] = value;

    const auto actual = values (p);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-7) << c.what << ": " << p.getParameters()[(int) i]->getName (30);

    EXPECT_EQ (host.changes.size(), c.changed.size()) << c.what;
}

static const StateCase stateCases[] =
{
    { "empty block",                 std::string(),                                   {} },
    { "exactly 8 bytes",             header (0x21324356, 4),                           {} },
    { "wrong magic number",          header (0x21324357, 20) + element ("dbRatio=\"1\"") + std::string (1, '\0'), {} },
    { "length field 0",              blob (element ("dbRatio=\"1\""), 0),              {} },
    { "negative length field",       blob (element ("dbRatio=\"1\""), -5),             {} },
    { "text cut short by length",    blob (element ("dbRatio=\"1\""), 50),             {} },
    { "not XML",                     blob ("hello there"),                             {} },
    { "another root tag",            blob (element ("dbRatio=\"1\"", "OTHERSETTINGS")), {} },
    { "root tag in other case",      blob (element ("dbRatio=\"1\"", "myPluginSettings")), { { "dbRatio", 1.0f } } },
    { "no attributes",               blob (element ("")),                              {} },
    { "ratio alone",                 blob (element ("dbRatio=\"0.5\"")),               { { "dbRatio", 0.5f } } },
    { "attribute name in other case", blob (element ("dbratio=\"0.5\" DBENABLE=\"0\"")), {} },
    { "words and empty texts read 0", blob (element ("dbEnable=\"true\" dbLPF=\"\" dbInput=\"abc\"")),
                                       { { "dbEnable", 0.0f }, { "dbLPF", 0.0f }, { "dbInput", 0.0f } } },
    { "trailing characters",         blob (element ("dbRatio=\"0.25dB\" dbMS=\"1xyz\"")), { { "dbRatio", 0.25f }, { "dbMS", 1.0f } } },
    { "leading blanks",              blob (element ("dbRatio=\" \t0.75\"")),           { { "dbRatio", 0.75f } } },
    { "out of range",                blob (element ("dbRatio=\"2\" dbInput=\"-1\" dbKnee=\"1e300\"")),
                                       { { "dbRatio", 1.0f }, { "dbInput", 0.0f }, { "dbKnee", 1.0f } } },
    { "infinities",                  blob (element ("dbRatio=\"inf\" dbInput=\"-INF\"")), { { "dbRatio", 1.0f }, { "dbInput", 0.0f } } },
    { "between two steps",           blob (element ("dbRatio=\"0.1234\" dbKnee=\"0.0005\"")), { { "dbRatio", 0.123f }, { "dbKnee", 0.001f } } },
    { "switches: anything but 0 is on", blob (element ("dbMS=\"0.4\" dbLimit=\"-1\" dbEnable=\"0\" dbSideChain=\"0.0\"")),
                                       { { "dbMS", 1.0f }, { "dbLimit", 1.0f }, { "dbEnable", 0.0f } } },
    { "length field past the text",  blob (element ("dbRatio=\"0.5\""), 5000),        { { "dbRatio", 0.5f } } },
    { "no zero byte at the end",     blob (element ("dbRatio=\"0.5\"")).substr (0, 8 + element ("dbRatio=\"0.5\"").size()), { { "dbRatio", 0.5f } } },
    { "extra attributes, children and text",
        blob ("<MYPLUGINSETTINGS dbRatio=\"0.5\" colour=\"red\"><child dbKnee=\"1\"/>text</MYPLUGINSETTINGS>"),
        { { "dbRatio", 0.5f } } },
    { "high-pass above low-pass is restored as stored", blob (element ("dbHPF=\"0.7\" dbLPF=\"0.2\"")),
                                       { { "dbHPF", 0.7f }, { "dbLPF", 0.2f } } },
    // A damaged "nan" keeps a knob's value instead of leaving it outside its range;
    // a switch reads it as on.
    { "not-a-number",                blob (element ("dbRatio=\"nan\" dbThreshold=\"-NaN\" dbLimit=\"nan\"")), { { "dbLimit", 1.0f } } },
};

INSTANTIATE_TEST_SUITE_P (Blobs, SavedStateReading, ::testing::ValuesIn (stateCases),
                          [] (const auto& info) { return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST (SavedState, NotANumberKeepsAKnobsCurrentValue)
{
    TarnwickAudioProcessor p;
    ParameterAssignment::assign (*p.ratioParam, 0.42f);

    restore (p, blob (element ("dbRatio=\"nan\"")));

    EXPECT_FLOAT_EQ (p.ratioParam->get(), 0.42f);
    EXPECT_FALSE (std::isnan (static_cast<juce::AudioProcessorParameter*> (p.ratioParam)->getValue()));
}

TEST (SavedState, MissingAttributesKeepTheCurrentValues)
{
    TarnwickAudioProcessor p;
    ParameterAssignment::assign (*p.enableParam, false);
    ParameterAssignment::assign (*p.limitParam, true);
    ParameterAssignment::assign (*p.ratioParam, 0.42f);

    HostListener host (p);
    restore (p, blob (element ("dbKnee=\"0.3\"")));

    EXPECT_FALSE (p.enableParam->get());
    EXPECT_TRUE (p.limitParam->get());
    EXPECT_FLOAT_EQ (p.ratioParam->get(), 0.42f);
    EXPECT_FLOAT_EQ (p.kneeParam->get(), 0.3f);
    EXPECT_EQ (host.changes.size(), 1u);
}

TEST (SavedState, SavingALoadedStateGivesTheSameBytes)
{
    TarnwickAudioProcessor source;
    ParameterAssignment::assign (*source.thresholdParam, 0.313f);
    ParameterAssignment::assign (*source.sideChainParam, true);

    juce::MemoryBlock first, second;
    source.getStateInformation (first);

    TarnwickAudioProcessor restored;
    restored.setStateInformation (first.getData(), (int) first.getSize());
    restored.getStateInformation (second);

    EXPECT_EQ (first, second);
}

// Damaged or foreign data from a host must never crash the plug-in or leave a
// parameter outside its range: random bytes, and the real blob with bytes flipped.
TEST (SavedState, DamagedDataNeverLeavesAParameterOutOfRange)
{
    juce::Random random (20261214);
    TarnwickAudioProcessor p;

    juce::MemoryBlock valid;
    p.getStateInformation (valid);

    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock data;

        if (round % 2 == 0)
        {
            data.setSize ((size_t) random.nextInt (600));
            random.fillBitsRandomly (data.getData(), data.getSize());

            // Half of the random blocks get the right magic number, so they reach the parser.
            if (data.getSize() >= 4 && round % 4 == 0)
                std::memcpy (data.getData(), "\x56\x43\x32\x21", 4);
        }
        else
        {
            data = valid;
            auto* bytes = static_cast<char*> (data.getData());

            for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                bytes[random.nextInt ((int) data.getSize())] = (char) random.nextInt (256);
        }

        p.setStateInformation (data.getData(), (int) data.getSize());

        for (auto* parameter : p.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "round " << round << ", " << parameter->getName (100);
        }
    }
}
