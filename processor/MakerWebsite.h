#pragma once

#include <juce_core/juce_core.h>

// The maker's web address is a build setting (TARNWICK_MAKER_URL); the update query
// and the home page both derive from it.
namespace MakerWebsite
{
    // Scheme and host, without a trailing slash.
    juce::String getAddress();

    juce::String getUpdateQueryAddress (const juce::String& version);
    juce::String getHomePageAddress();

    // Tests point the address at a loopback server; empty restores the build's.
    // Call before creating a processor.
    void setAddressForTesting (const juce::String& address);
}
