/*
 * Checks how the processor saves and loads its state. Saving writes an 8-byte header, the settings
 * as XML text and a trailing zero byte; loading reads only the attributes it recognises on the
 * expected root tag and notifies the host only for parameters whose value really changes. A
 * parameterised suite passes hand-built blobs from StateBlobs through restore and compares every
 * parameter with the defaults plus the expected changes. Its cases cover damaged headers, text
 * that is not XML, odd attribute text, and values that are out of range or not numbers.
 */
#include "ProcessorTestSupport.h"
#include "StateBlobs.h"
#include "processor/ParameterAssignment.h"

#include <map>
#include <optional>

using namespace ProcessorTest;
using namespace StateBlobs;

TEST (SavedState, DefaultBlobIsExact)
{
    TarnwickAudioProcessor p;
    juce::MemoryBlock state;
    // The stale bytes must be replaced rather than added to, or the exact size check below would
    // fail.
    state.append ("stale content that must go", 26);
    p.getStateInformation (state);

    // The 419 bytes are 8 header bytes, 410 bytes of text equal to defaultText, and one zero byte.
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
    // HPF is assigned its default of 0, so only five of these six writes change anything.
    ParameterAssignment::assign (*source.enableParam, false);
    ParameterAssignment::assign (*source.msParam, true);
    ParameterAssignment::assign (*source.ratioParam, 0.853f);
    ParameterAssignment::assign (*source.kneeParam, 0.004f);
    ParameterAssignment::assign (*source.hpfParam, 0.0f);
    ParameterAssignment::assign (*source.dryWetParam, 0.25f);

    juce::MemoryBlock state;
    source.getStateInformation (state);

    {
        // Loading a processor's own state back into it changes no value, so no notification is
        // sent.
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
    // Indices 0, 6, 7, 11 and 16 are Enable, Ratio, Knee, M/S and Dry/Wet in the parameter table.
    EXPECT_EQ (announced, (std::vector<int> { 0, 6, 7, 11, 16 }));
}

TEST_P (SavedStateReading, AppliesWhatItCanAndNothingElse)
{
    const auto& c = GetParam();
    TarnwickAudioProcessor p;
    HostListener host (p);

    // Each case starts from defaults, so the expected values are the defaults with each changed ID
    // overwritten at its index, and any other difference fails.
    restore (p, c.bytes);

    auto expected = defaults();
    for (const auto& [id, value] : c.changed)
        expected[(size_t) parameter (p, id).getParameterIndex()] = value;

    const auto actual = values (p);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-7) << c.what << ": " << p.getParameters()[(int) i]->getName (30);

    // Each entry in changed is expected to produce exactly one notification, so an entry may only
    // list a value that differs from its default.
    EXPECT_EQ (host.changes.size(), c.changed.size()) << c.what;
}

// Read together, the cases give the rules for reading a blob: it must be longer than the header
// and carry the expected header value with a positive length that does not cut the text short; the
// root tag matches in any case, but attribute names must match exactly; a value is read from its
// leading number, with words or empty text giving 0; knobs clamp to 0 to 1 and round to the
// nearest thousandth; and a switch is on for any value other than 0.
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

INSTANTIATE_TEST_SUITE_P (Blobs, SavedStateReading, ::testing::ValuesIn (stateCases), caseName);

TEST (SavedState, NotANumberKeepsAKnobsCurrentValue)
{
    TarnwickAudioProcessor p;
    // The ratio is moved off its default so that keeping the current value can be told apart from
    // resetting to the default.
    ParameterAssignment::assign (*p.ratioParam, 0.42f);

    restore (p, blob (element ("dbRatio=\"nan\"")));

    EXPECT_FLOAT_EQ (p.ratioParam->get(), 0.42f);
    // The normalised value must not be NaN either, so a host that reads it gets a number.
    EXPECT_FALSE (std::isnan (static_cast<juce::AudioProcessorParameter*> (p.ratioParam)->getValue()));
}

TEST (SavedState, MissingAttributesKeepTheCurrentValues)
{
    TarnwickAudioProcessor p;
    ParameterAssignment::assign (*p.enableParam, false);
    ParameterAssignment::assign (*p.limitParam, true);
    ParameterAssignment::assign (*p.ratioParam, 0.42f);

    HostListener host (p);
    // Only dbKnee is present, so only the knee changes and one notification is sent; the three
    // values set beforehand keep their non-default settings.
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

    // Saving after a restore must give back exactly the bytes that were saved, including the
    // header, the text and the final zero byte.
    EXPECT_EQ (first, second);
}
