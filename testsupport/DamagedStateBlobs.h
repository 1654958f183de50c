#pragma once

#include <string>

// Saved-state blobs that crashed or froze hosts through JUCE 7's XML and number
// readers, byte for byte as a project file would hand them to setStateInformation.
namespace DamagedStateBlobs
{
    inline std::string fromHex (const std::string& hex)
    {
        std::string bytes;

        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += (char) std::stoi (hex.substr (i, 2), nullptr, 16);

        return bytes;
    }

    // 0xff at the end of a quoted value.
    inline const std::string invalidByteAtTheEnd = fromHex ("564332211c0000003c4d59504c5547494e53455454494e4753206462526174696f3d22ff");

    // The length field cuts a UTF-8 character in half.
    inline const std::string characterCutInHalf = fromHex ("56433221070000003c4120623d22e39bac222f3e");

    // "<A>&#x": a character reference cut off at the end.
    inline const std::string referenceCutOff = fromHex ("56433221060000003c413e262378");

    // "<A><?a?>b</A>": a processing instruction followed by text inside an element.
    inline const std::string instructionBeforeText = fromHex ("564332210d0000003c413e3c3f613f3e623c2f413e");

    // dbAttack="1e9999999999": an exponent too long for an int.
    inline const std::string longExponentAttack = fromHex ("564332212d0000003c4d59504c5547494e53455454494e475320646241747461636b3d22316539393939393939393939222f3e");
}
