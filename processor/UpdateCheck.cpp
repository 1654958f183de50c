/*
 * Starts at most one background thread per processor, which asks the maker's update address, built
 * from the plug-in's version string, whether a newer version exists and stores the yes or no in
 * updateAvailable; the request blocks that thread until it answers or times out.
 */
#include "processor/TarnwickAudioProcessor.h"
#include "processor/MakerWebsite.h"

void TarnwickAudioProcessor::startWorkerThread()
{
    auto expected = false;

    // compare_exchange_strong flips the flag and succeeds only for the first caller, even if two
    // callers race, so every later call returns without a second thread.
    if (! threadStarted.compare_exchange_strong (expected, true))
        return;

    updateThread = std::thread ([this] { checkForUpdate(); });
}

void TarnwickAudioProcessor::checkForUpdate()
{
    const juce::String version (JucePlugin_VersionString);
    juce::StringPairArray responseHeaders;
    int statusCode = 0;

    const juce::URL url (MakerWebsite::getUpdateQueryAddress (version));

    // Parameters stay in the query address; connecting gives up after 3000 ms and up to five
    // redirects are followed before the status is read.
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (3000)
                             .withResponseHeaders (&responseHeaders)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (5);

    auto stream = url.createInputStream (options);

    // Only the status counts: 202 means the server knows a newer version.
    updateAvailable.exchange (stream != nullptr && statusCode == 202);

    stream.reset();
}
