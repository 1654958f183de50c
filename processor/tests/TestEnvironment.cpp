#include <gtest/gtest.h>

#include "testsupport/LoopbackHttpServer.h"
#include "processor/MakerWebsite.h"

namespace
{
    // Every processor a test creates asks a loopback port that refuses at once, so no
    // test waits on name resolution or reaches beyond the machine.
    struct RefusingMakerWebsite : ::testing::Environment
    {
        void SetUp() override
        {
            MakerWebsite::setAddressForTesting ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::findClosedPort()));
        }

        void TearDown() override { MakerWebsite::setAddressForTesting ({}); }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new RefusingMakerWebsite);
}
