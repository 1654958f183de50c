/*
 * Checks the component state that the plug-in saves and restores through the host. The default
 * state must have the expected byte layout. A round trip must carry every off-default value and
 * the exact processor blob to a fresh instance. Damaged project data must leave parameters and
 * blob as they were while audio keeps flowing.
 */
#include "host/tests/StateTestSupport.h"
#include "testsupport/DamagedStateBlobs.h"

using namespace HostTests;

namespace
{
    // Must match, byte for byte, the 410 characters of text that the processor writes at blob
    // offset 8.
    const char* const defaultSettingsXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <MYPLUGINSETTINGS dbEnable=\"1\" dbHPF=\"0.0\" dbLPF=\"1.0\""
        " dbCH_link=\"0.699999988079071\" dbPeakRMS=\"0.2049999982118607\" dbThreshold=\"0.8790000081062317\""
        " dbRatio=\"0.1780000030994415\" dbKnee=\"0.06589999794960022\" dbAttack=\"0.009999999776482582\""
        " dbRelease=\"0.06700000166893005\" dbSideChain=\"0\" dbMS=\"0\" dbAutoRelease=\"0\" dbLimit=\"0\""
        " dbInput=\"0.5\" dbOutput=\"0.5\" dbDryWet=\"1.0\"/>";

    // 8 header bytes, 410 bytes of text and one terminating zero: 8 + 410 + 1 = 419.
    constexpr size_t defaultBlobSize = 419;
}

TEST (SavedState, DefaultComponentStateHoldsTheSettingsBlobInAVst2Bank)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto state = TarnwickHost::componentState (*plugin);
    // At least 16 + 160 + 419 = 595 bytes: the 'VstW' header, the bank header and the default
    // blob.
    ASSERT_GE (state.getSize(), 16 + 160 + defaultBlobSize);
    const auto* bytes = static_cast<const juce::uint8*> (state.getData());

    // 'VstW' header of 8 bytes, then the 160-byte bank header, then the blob.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VstW");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 4), 8u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 16, 4), "CcnK");
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 24, 4), "FBCh");

    TarnwickHost::BankChunk bank;
    ASSERT_TRUE (TarnwickHost::readBankChunk (state, bank));
    EXPECT_EQ (bank.fxID, (juce::uint32) juce::ByteOrder::bigEndianInt ("Cmkk"));
    EXPECT_EQ (bank.fxVersion, 0x10004u);
    ASSERT_GE (bank.chunk.getSize(), defaultBlobSize);

    // 176 = 16 + 160, where the bank chunk, and so the blob, begins.
    const auto* blob = bytes + 176;
    const juce::uint8 header[] = { 0x56, 0x43, 0x32, 0x21, 0x9a, 0x01, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (blob, header, sizeof (header)), 0);
    EXPECT_EQ (std::string ((const char*) blob + 8, 410), defaultSettingsXml);
    EXPECT_EQ (blob[418], 0);

    // processorBlob cuts the chunk at its length field, so the wrapper's private-data trailer is
    // left out and exactly 419 bytes remain.
    EXPECT_EQ (processorBlob (*plugin).getSize(), defaultBlobSize);
}

TEST (SavedState, RoundTripThroughTheHostRestoresEveryValue)
{
    auto original = loadPlugin();
    ASSERT_NE (original, nullptr);

    const auto& values = offDefaultValues();
    setParameters (*original, values);

    juce::MemoryBlock saved;
    original->getStateInformation (saved);
    const auto originalBlob = processorBlob (*original);

    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    // A fresh instance must differ first, or the equality after restoring would prove nothing.
    EXPECT_NE (processorBlob (*restored), originalBlob);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto& parameters = restored->getParameters();

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (parameters[(int) i]->getValue(), values[i], 1.0e-6) << parameterTable()[i].name;

    EXPECT_EQ (processorBlob (*restored), originalBlob);

    // The restored settings are the ones that sound: Enable was switched off.
    const auto result = TarnwickHost::runDrumSignal (*restored, {});
    // With Enable off, the processor returns before the engine and the float-to-double copies are
    // exact, so the two peaks are equal.
    EXPECT_DOUBLE_EQ (result.outputPeak, result.inputPeak);
}

TEST (SavedState, DamagedProjectDataChangesNothingAndTheAudioGoesOn)
{
    struct Case { const char* what; std::string bytes; const char* changedParameter; };
    const Case cases[] =
    {
        { "invalid byte at the end",       DamagedStateBlobs::invalidByteAtTheEnd,   nullptr },
        { "character cut in half",         DamagedStateBlobs::characterCutInHalf,    nullptr },
        { "reference cut off",             DamagedStateBlobs::referenceCutOff,       nullptr },
        { "instruction before text",       DamagedStateBlobs::instructionBeforeText, nullptr },
        { "exponent too long for an int",  DamagedStateBlobs::longExponentAttack,    "Attack" },
    };

    for (const auto& c : cases)
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        const auto blobBefore = processorBlob (*plugin);
        const auto valuesBefore = hostParameterValues (*plugin);

        // Straight into the component state, the way a project file reaches the plug-in.
        TarnwickHost::setComponentState (*plugin, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));

        for (size_t i = 0; i < parameterTable().size(); ++i)
        {
            const auto changed = c.changedParameter != nullptr && juce::String (parameterTable()[i].name) == c.changedParameter;
            // The named parameter must read exactly 1.0, and every other parameter keeps its value
            // from before.
            EXPECT_EQ (plugin->getParameters()[(int) i]->getValue(), changed ? 1.0f : valuesBefore[i]) << c.what << ": " << parameterTable()[i].name;
        }

        // The blob is compared only when nothing should change, since a changed parameter is
        // written into it.
        if (c.changedParameter == nullptr)
        {
            EXPECT_EQ (processorBlob (*plugin), blobBefore) << c.what;
        }

        const auto result = TarnwickHost::runDrumSignal (*plugin, {});
        // A finite output peak above 0.1 shows that the audio still passes after the damaged
        // state.
        EXPECT_TRUE (std::isfinite (result.outputPeak) && result.outputPeak > 0.1) << c.what;
    }
}
