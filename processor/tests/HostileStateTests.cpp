#include "ProcessorTestSupport.h"
#include "StateBlobs.h"
#include "processor/StateBlobReader.h"
#include "testsupport/DamagedStateBlobs.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace ProcessorTest;
using namespace StateBlobs;

// Project files can be truncated, damaged or hostile. These blobs reached faults of
// JUCE 7's XML and number readers through setStateInformation (reads past the end
// of the text, endless loops, stack exhaustion, signed overflow); now they must
// change nothing, or only what they can safely say.
namespace
{
    std::string repeated (const std::string& text, size_t times)
    {
        std::string result;
        result.reserve (text.size() * times);

        for (size_t i = 0; i < times; ++i)
            result += text;

        return result;
    }

    // A state element whose text is exactly `size` bytes long, padded with a comment.
    std::string ratioElementOfSize (size_t size)
    {
        const std::string head = "<MYPLUGINSETTINGS dbRatio=\"0.5\"><!--", tail = "--></MYPLUGINSETTINGS>";
        return head + std::string (size - head.size() - tail.size(), 'x') + tail;
    }

    // A state element with exactly `count` '<' characters in its text.
    std::string ratioElementWithMarkup (size_t count)
    {
        return "<MYPLUGINSETTINGS dbRatio=\"0.5\">" + repeated ("<c/>", count - 2) + "</MYPLUGINSETTINGS>";
    }

    const std::string validUtf8Value = "\xe3\x83\x86\xf0\x9f\x98\x80";   // a katakana and an emoji
}

static const StateCase hostileCases[] =
{
    { "0xff at the end of a quoted value",          DamagedStateBlobs::invalidByteAtTheEnd, {} },
    { "length field cuts a character in half",      DamagedStateBlobs::characterCutInHalf, {} },
    { "four-byte character cut short at the end",
        blob ("<MYPLUGINSETTINGS dbRatio=\"\xf0\x9f\x98"), {} },
    { "character reference cut off at the end",     DamagedStateBlobs::referenceCutOff, {} },
    { "processing instruction before text inside an element", DamagedStateBlobs::instructionBeforeText, {} },
    { "processing instruction before text inside the state element",
        blob ("<MYPLUGINSETTINGS dbRatio=\"0.5\"><?x y?>z</MYPLUGINSETTINGS>"), {} },
    { "exponent too long for an int is a very large number", DamagedStateBlobs::longExponentAttack, { { "dbAttack", 1.0f } } },
    { "exponents too long either way",
        blob (element ("dbRatio=\"-1e9999999999\" dbKnee=\"1e-99999999999999\" dbInput=\"5e+000000000000000000001\"")),
        { { "dbRatio", 0.0f }, { "dbKnee", 0.0f }, { "dbInput", 1.0f } } },

    // What JUCE reads correctly still reads the same.
    { "declaration, instructions and comments before the element",
        blob ("<?xml version=\"1.0\"?>\n<?app saved?><!-- a <?comment?> --><MYPLUGINSETTINGS dbRatio=\"0.5\"/>"),
        { { "dbRatio", 0.5f } } },
    { "complete references",
        blob (element ("dbRatio=\"&#48;.&#x35;\" dbKnee=\"0&amp;1\" colour=\"&unknown;\"")), { { "dbRatio", 0.5f }, { "dbKnee", 0.0f } } },
    { "valid UTF-8 around the numbers",
        blob (element ("dbRatio=\"0.5" + validUtf8Value + "\" name=\"" + validUtf8Value + "\"")), { { "dbRatio", 0.5f } } },
    { "text of the size limit",             blob (ratioElementOfSize (StateBlobReader::maxTextBytes)), { { "dbRatio", 0.5f } } },
    { "markup up to the limit",             blob (ratioElementWithMarkup (StateBlobReader::maxMarkupCharacters)), { { "dbRatio", 0.5f } } },

    // Refused: it changes nothing.
    { "text over the size limit",           blob (ratioElementOfSize (StateBlobReader::maxTextBytes + 1)), {} },
    { "markup over the limit",              blob (ratioElementWithMarkup (StateBlobReader::maxMarkupCharacters + 1)), {} },
    { "elements nested 300000 deep",        blob ("<MYPLUGINSETTINGS dbRatio=\"0.5\">" + repeated ("<a>", 300000)), {} },
    { "200000 entities in one value",       blob (element ("dbRatio=\"0.5\" x=\"" + repeated ("&amp;", 200000) + "\"")), {} },
    { "entity declared in a document type",
        blob ("<!DOCTYPE a [<!entity e \"<b><?p?>q</b>\">]><MYPLUGINSETTINGS dbRatio=\"0.5\">&e;</MYPLUGINSETTINGS>"), {} },
    { "markup in an entity name",           blob ("<MYPLUGINSETTINGS dbRatio=\"0.5\">&<b>&#x;</MYPLUGINSETTINGS>"), {} },
    { "bare ampersand",                     blob (element ("dbRatio=\"0.5\" x=\"a & b\"")), {} },
    { "zero byte inside a character",       blob (element ("dbRatio=\"0.5\" x=\"\xe3")) + "\x83\x86\"/>", {} },

    // Invalid UTF-8 reads as JUCE decodes it.
    { "overlong UTF-8",                     blob (element ("dbRatio=\"0.5\" x=\"\xc0\xaf\"")), { { "dbRatio", 0.5f } } },
    { "overlong '<' starts the element",    blob ("\xc0\xbcMYPLUGINSETTINGS dbRatio=\"0.5\"/>"), { { "dbRatio", 0.5f } } },
    { "UTF-8 surrogate",                    blob (element ("dbRatio=\"0.5\" x=\"\xed\xa0\x80\"")), { { "dbRatio", 0.5f } } },
    { "code point beyond Unicode",          blob (element ("dbRatio=\"0.5\" x=\"\xf7\xbf\xbf\xbf\"")), { { "dbRatio", 0.5f } } },
    { "lone continuation byte in a number", blob (element ("dbRatio=\"0.\xb5\"")), { { "dbRatio", 0.5f } } },
    { "lead byte without its continuation", blob (element ("dbRatio=\"0.5\xe3\" dbKnee=\"1\"")), { { "dbRatio", 0.5f }, { "dbKnee", 1.0f } } },
    { "continuation byte that stands for zero ends the text", blob (element ("dbRatio=\"0.5\" dbKnee=\"1\x80\"")), {} },
};

INSTANTIATE_TEST_SUITE_P (Hostile, SavedStateReading, ::testing::ValuesIn (hostileCases), caseName);

//==============================================================================
namespace
{
    // The processor's blob with every value off its default.
    std::string blobOffDefaults()
    {
        TarnwickAudioProcessor p;
        const float normalised[] = { 0.0f, 0.125f, 0.8f, 0.25f, 0.9f, 0.333f, 0.6f, 0.5f, 0.2f,
                                     0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 0.62f, 0.41f, 0.55f };

        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (normalised[parameter->getParameterIndex()]);

        juce::MemoryBlock state;
        p.getStateInformation (state);
        return { static_cast<const char*> (state.getData()), state.getSize() };
    }

    std::vector<float> valuesAfterRestoring (const std::string& bytes)
    {
        TarnwickAudioProcessor p;
        restore (p, bytes);
        return values (p);
    }

    // What JUCE's own reading of the blob (getXmlFromBinary) restores: its document,
    // written again as a sound blob, restored into a processor at its defaults.
    std::vector<float> valuesAfterJuceReads (const std::string& bytes)
    {
        juce::MemoryBlock asJuceRead;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), (int) bytes.size()))
            juce::AudioProcessor::copyXmlToBinary (*xml, asJuceRead);

        return valuesAfterRestoring (std::string (static_cast<const char*> (asJuceRead.getData()), asJuceRead.getSize()));
    }
}

// A byte of the text turned non-ASCII, as in a damaged file, reads as JUCE's lenient
// UTF-8 reading reads it: a lone continuation byte stands for its low seven bits, a
// lead byte without its continuation bytes for its own low bits. What JUCE's reading
// restores comes back, and more where JUCE's parser steps over the byte differently
// than it decodes it.
TEST (HostileState, NonAsciiBytesRestoreWhatJuceReads)
{
    const auto written = blobOffDefaults();
    const auto writtenValues = valuesAfterRestoring (written);
    ASSERT_NE (writtenValues, defaults());

    struct Row
    {
        const char* what;
        const char* where;      // the text that holds the byte
        size_t offset;          // the byte within it
        int replacement;        // the new byte; -1 flips the high bit
        size_t valuesLost;      // values that do not come back
        size_t valuesLostByJuce;
    };

    const Row rows[] =
    {
        { "high bit on a digit",                      "dbRatio=\"0.6",      11, -1,   0,  0 },
        { "high bit on a quote",                      "dbKnee=\"",          7,  -1,   0,  0 },
        { "high bit on a space",                      " dbAttack",          0,  -1,   0,  0 },
        { "high bit on a '<'",                        "<MYPLUGIN",          0,  -1,   0,  0 },
        { "high bit on the declaration's '<'",        "<?xml",              0,  -1,   0,  0 },
        { "high bit on a letter of an attribute",     "dbRatio",            2,  -1,   17, 17 },
        { "high bit on a letter of the tag",          "<MYPLUGIN",          1,  -1,   17, 17 },
        // A lead byte that JUCE reads as white space, and skips with the letters behind
        // it: "dbMS" reads as "db", "dbDryWet" as "dbDr".
        { "high bit turns a letter into white space", "dbMS",               2,  -1,   1,  1 },
        { "high bit turns a letter into white space that takes three letters along", "dbDryWet", 4, -1, 1, 1 },
        { "0xff in a value",                          "dbThreshold=\"0.3",  15, 0xff, 1,  1 },
        // JUCE's parser steps back over the byte onto the quote and ends the value there.
        { "high bit on a value's first digit",        "dbRatio=\"0.6",      9,  -1,   0,  17 },
    };

    const auto numberLost = [&] (const std::vector<float>& restored)
    {
        size_t lost = 0;

        for (size_t i = 0; i < restored.size(); ++i)
            lost += restored[i] != writtenValues[i] ? 1u : 0u;

        return lost;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto position = written.find (row.where);
        ASSERT_NE (position, std::string::npos);

        auto damaged = written;
        auto& byte = damaged[position + row.offset];
        byte = (char) (row.replacement < 0 ? (unsigned char) byte ^ 0x80 : row.replacement);

        const auto restored = valuesAfterRestoring (damaged);
        const auto restoredByJuce = valuesAfterJuceReads (damaged);

        EXPECT_EQ (numberLost (restored), row.valuesLost);
        EXPECT_EQ (numberLost (restoredByJuce), row.valuesLostByJuce);

        for (size_t i = 0; i < restored.size(); ++i)
        {
            if (restoredByJuce[i] == writtenValues[i])
            {
                EXPECT_EQ (restored[i], writtenValues[i]) << i;
            }
        }

        if (row.valuesLost == row.valuesLostByJuce)
        {
            EXPECT_EQ (restored, restoredByJuce);
        }

        if (row.valuesLost == restored.size())
        {
            EXPECT_EQ (restored, defaults());
        }
    }
}

// Random byte strings, heavy in lead and continuation bytes: the mended text holds, as
// valid UTF-8, the characters that JUCE's own UTF-8 reading decodes, up to a zero
// character, with white space stepped over as JUCE's parser steps over it; a text in
// which the parser would step past the end is refused.
TEST (HostileState, MendedTextHoldsTheCharactersJuceDecodes)
{
    const unsigned char bytes[] = { 'a', '<', '"', '5', ' ', 0x7f, 0x80, 0x89, 0x9b, 0xbf, 0xc0, 0xc1, 0xc3, 0xc9, 0xcd,
                                    0xdf, 0xe0, 0xe3, 0xe9, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xf7, 0xf8, 0xf9, 0xfc, 0xff };
    std::mt19937 random (20261214);
    int refused = 0;

    for (int round = 0; round < 20000; ++round)
    {
        std::string text;

        for (auto length = random() % 12; length > 0; --length)
            text += (char) bytes[random() % std::size (bytes)];

        // JUCE's reading, with zeros behind the text as a JUCE string has.
        const auto padded = text + std::string (4, '\0');
        const auto* end = padded.data() + text.size();
        std::u32string expected;
        auto stepsPastTheEnd = false;

        for (juce::CharPointer_UTF8 p (padded.data()); p.getAddress() < end;)
        {
            auto next = p;

            if ((++next).getAddress() > end)
            {
                stepsPastTheEnd = true;
                break;
            }

            const auto c = (char32_t) p.getAndAdvance();

            if (c == 0)
                break;

            if (juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c))
                p = next;

            expected += (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff ? U'\xfffd' : c;
        }

        const auto mended = StateBlobReader::mendUtf8 (text);
        const auto hex = juce::String::toHexString (text.data(), (int) text.size());

        if (stepsPastTheEnd)
        {
            EXPECT_FALSE (mended.has_value()) << hex;
            ++refused;
            continue;
        }

        ASSERT_TRUE (mended.has_value()) << hex;
        EXPECT_EQ (*mended, juce::String (juce::CharPointer_UTF32 ((const juce::juce_wchar*) expected.c_str())).toStdString()) << hex;
    }

    EXPECT_GT (refused, 1000);
    EXPECT_LT (refused, 19000);
}

//==============================================================================
struct NumberCase
{
    const char* text;
    double expected;
    bool juceIsDefined;   // JUCE's own reader overflows a signed int on long exponents
};

void PrintTo (const NumberCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class StateNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P (StateNumbers, ReadAsJuceReadsThemWithoutOverflow)
{
    const auto& c = GetParam();
    const auto value = StateBlobReader::readNumber (juce::CharPointer_UTF8 (c.text));
    const auto same = [] (double a, double b) { return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof a) == 0; };

    EXPECT_TRUE (same (value, c.expected)) << c.text << " read as " << value;

    if (c.juceIsDefined)
    {
        EXPECT_TRUE (same (value, juce::String (juce::CharPointer_UTF8 (c.text)).getDoubleValue())) << c.text;
    }
}

static constexpr auto infinity = std::numeric_limits<double>::infinity();
static constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

static const NumberCase numberCases[] =
{
    { "0.5", 0.5, true },                    { " \t\n0.25dB", 0.25, true },        { "+1", 1.0, true },
    { "-0.0", -0.0, true },                  { "-0", 0.0, true },                   { ".5", 0.5, true },
    { "5.", 5.0, true },                     { "1e-3", 0.001, true },               { "1E2", 100.0, true },
    { "1e", 1.0, true },                     { "2e+", 2.0, true },                  { "-", 0.0, true },
    { ".", 0.0, true },                      { "", 0.0, true },                     { "true", 0.0, true },
    { "0x10", 0.0, true },                   { "1.2.3", 1.2, true },                { "--1", 0.0, true },
    { "nan", notANumber, true },                    { "-NaN", notANumber, true },                 { "na", 0.0, true },
    { "inf", infinity, true },                    { "-Infinity", -infinity, true },           { "infx", infinity, true },
    { "0.699999988079071", 0.699999988079071, true },
    { "123456789012345678901234", 123456789012345678901234.0, true },
    { "0.00000000000000000000123456789012345678901234", 0.0, true },   // 18 digits after the point, zeros included
    { "0.000000000000000123456789", 1.23e-16, true },
    { "1e308", 1e308, true },                { "1e310", infinity, true },                { "1e-320", 0.0, true },
    { "000000000000000000000000000001", 1.0, true },
    { "1e9999999999", infinity, false },          { "-1e9999999999", -infinity, false },     { "1e-9999999999", 0.0, false },
    { "0.5e99999999999999999999", infinity, false },
};

INSTANTIATE_TEST_SUITE_P (Texts, StateNumbers, ::testing::ValuesIn (numberCases));

//==============================================================================
namespace
{
    // Bounded, seeded mutation of real blobs: bit flips, overwritten bytes,
    // truncation, extension, inserted markup, other length fields and plain noise.
    struct BlobMutator
    {
        explicit BlobMutator (std::uint32_t seed) : random (seed) {}

        size_t below (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }

        void mutate (std::string& data)
        {
            static const char* const tokens[] =
            {
                "<?", "?>", "<?x y?>", "&#x", "&#", "&", ";", "&amp;", "<!DOCTYPE a [", "]>", "<!ENTITY e \"<b/>\">",
                "<a>", "</a>", "<a/>", "<!--", "-->", "<![CDATA[", "]]>", "\"", "=", " dbRatio=\"", "e9999999999",
                "nan", "inf", "-", "\xff", "\xe3\x83", "\xf0\x9f\x98", "\xc0\xaf", std::string (1, '\0').c_str(),
            };

            switch (below (7))
            {
                case 0:
                    for (auto flips = 1 + below (8); flips-- > 0 && ! data.empty();)
                        data[below (data.size())] ^= (char) (1 << below (8));
                    break;

                case 1:
                    for (auto bytes = 1 + below (16); bytes-- > 0 && ! data.empty();)
                        data[below (data.size())] = (char) below (256);
                    break;

                case 2:
                    data.resize (below (data.size() + 1));
                    break;

                case 3:
                    for (auto bytes = 1 + below (256); bytes-- > 0;)
                        data += (char) below (256);
                    break;

                case 4:
                    data.insert (below (data.size() + 1), tokens[below (std::size (tokens))]);
                    break;

                case 5:
                    if (data.size() >= 8)
                        for (size_t i = 4; i < 8; ++i)
                            data[i] = (char) below (256);
                    break;

                default:
                    data.resize (below (600));
                    for (auto& byte : data)
                        byte = (char) below (256);
                    if (data.size() >= 4 && below (2) == 0)
                        data.replace (0, 4, "\x56\x43\x32\x21");
                    break;
            }
        }

        std::mt19937 random;
    };
}

TEST (HostileState, MutatedBlobsKeepParametersInRangeAndTheOutputFinite)
{
    TarnwickAudioProcessor p;
    p.setRateAndBufferSizeDetails (sampleRate, 64);
    p.prepareToPlay (sampleRate, 64);

    std::vector<std::string> seeds;
    {
        juce::MemoryBlock defaultState;
        p.getStateInformation (defaultState);
        seeds.emplace_back (static_cast<const char*> (defaultState.getData()), defaultState.getSize());
    }
    seeds.push_back (blob (element ("dbEnable=\"1\" dbRatio=\"0.9\" dbThreshold=\"0.2\" dbAttack=\"0\" dbRelease=\"1\""
                                    " dbSideChain=\"1\" dbMS=\"1\" dbAutoRelease=\"1\" dbLimit=\"1\" dbInput=\"1\" dbOutput=\"1\"")));
    seeds.push_back (blob ("<?xml version=\"1.0\"?><!-- c --><MYPLUGINSETTINGS dbRatio=\"&#48;.5\" dbKnee=\"1\">"
                           "<child a=\"&amp;\"/>text<![CDATA[x]]></MYPLUGINSETTINGS>"));

    BlobMutator mutator (20261214);
    juce::AudioBuffer<float> block (4, 64);
    juce::MidiBuffer midi;

    for (int round = 0; round < 60000; ++round)
    {
        auto data = seeds[mutator.below (seeds.size())];

        for (auto mutations = 1 + mutator.below (3); mutations-- > 0;)
            mutator.mutate (data);

        p.setStateInformation (data.data(), (int) data.size());

        for (auto* parameter : p.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "round " << round << ", " << parameter->getName (100);
        }

        fillSignal (block, 0.5, round % 5 + 1);
        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << "round " << round;
    }
}
