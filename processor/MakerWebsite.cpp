/*
 * Builds the maker's update-query and home-page addresses from one base address. That base is the
 * test override when one is set and otherwise the TARNWICK_MAKER_URL build setting.
 */
#include "processor/MakerWebsite.h"

#ifndef TARNWICK_MAKER_URL
 #define TARNWICK_MAKER_URL "https://tarnwick.example"
#endif

namespace MakerWebsite
{
    static juce::String& addressOverride()
    {
        // Function-local static, created on first use, so the override exists before any caller
        // can read or set it.
        static juce::String address;
        return address;
    }

    juce::String getAddress()
    {
        auto& overridden = addressOverride();
        return overridden.isNotEmpty() ? overridden : juce::String (TARNWICK_MAKER_URL);
    }

    juce::String getUpdateQueryAddress (const juce::String& version)
    {
        return getAddress() + "/tarnwick_update.php?v=" + version;
    }

    juce::String getHomePageAddress()
    {
        return getAddress() + "/";
    }

    void setAddressForTesting (const juce::String& address)
    {
        addressOverride() = address;
    }
}
