/*
 * Tests the processor's update check against a LoopbackHttpServer that each test starts and then
 * points MakerWebsite at. The fixture keeps the address in force when it was built and restores it
 * in TearDown, so one test's server address never reaches the next test. checkResult builds a
 * processor, waits for its check and reads updateAvailable. secondsToDestroyRightAway times
 * building a processor and destroying it at once. The responders shape each reply: a fixed status,
 * a chain of redirects, or an empty answer that holds the connection open.
 */
#include "testsupport/LoopbackHttpServer.h"
#include "ProcessorTestSupport.h"
#include "processor/MakerWebsite.h"

#include <chrono>

using namespace std::chrono_literals;

namespace
{
    // Points new processors at a server for the length of one test.
    struct UpdateCheck : ::testing::Test
    {
        void pointAt (const std::string& address) { MakerWebsite::setAddressForTesting (address); }

        void TearDown() override { MakerWebsite::setAddressForTesting (previous); }

        // Builds a processor and waits until its one check has ended.
        static bool checkResult()
        {
            TarnwickAudioProcessor p;
            TarnwickAudioProcessorTestAccess::waitForUpdateCheck (p);
            return p.updateAvailable.load();
        }

        static double secondsToDestroyRightAway()
        {
            // The second clock read comes after the inner block's closing brace, so the time
            // covers both construction and destruction.
            const auto start = std::chrono::steady_clock::now();
            { TarnwickAudioProcessor p; }
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        // This member is initialised when the fixture is built, before any pointAt call, which is
        // what lets TearDown put back the earlier address.
        juce::String previous = MakerWebsite::getAddress();
    };

    LoopbackHttpServer::Responder answerWith (int status, const std::string& reason, const std::string& body = {})
    {
        // The lambda captures by value, so it stays valid after answerWith returns; no extra
        // headers are sent.
        return [=] (const std::string&) { return LoopbackHttpServer::response (status, reason, {}, body); };
    }

    // Redirects `hops` times (/hop/1, /hop/2, ...) and then answers 202.
    LoopbackHttpServer::Responder redirectChain (int hops)
    {
        return [hops] (const std::string& requestLine)
        {
            // A request line without /hop/ counts as hop 0. For example, with hops 2, / gets a 302
            // to /hop/1, /hop/1 gets a 302 to /hop/2, and /hop/2 gets 202.
            int hop = 0;
            const auto at = requestLine.find ("/hop/");

            if (at != std::string::npos)
                hop = std::atoi (requestLine.c_str() + at + 5);

            if (hop < hops)
                return LoopbackHttpServer::response (302, "Found", "Location: /hop/" + std::to_string (hop + 1) + "\r\n");

            return LoopbackHttpServer::response (202, "Accepted");
        };
    }
}

TEST_F (UpdateCheck, StatusCodesDecide)
{
    // Only 202 is expected to mean an update; 200 with a version body, 204, 404 and 500 all expect
    // false, so the status decides and the body does not.
    const struct { int status; const char* reason; const char* body; bool newer; } cases[] =
    {
        { 202, "Accepted",  "",            true },
        { 202, "Accepted",  "new version", true },
        { 200, "OK",        "1.0.5",       false },
        { 204, "No Content", "",           false },
        { 404, "Not Found", "missing",     false },
        { 500, "Server Error", "",         false },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh server, destroyed at the end of the iteration after checkResult
        // has waited for the check.
        LoopbackHttpServer server (answerWith (c.status, c.reason, c.body));
        pointAt (server.getAddress());
        EXPECT_EQ (checkResult(), c.newer) << c.status << " " << c.body;
    }
}

TEST_F (UpdateCheck, AsksForTheUpdatePathWithTheVersion)
{
    LoopbackHttpServer server (answerWith (202, "Accepted"));
    pointAt (server.getAddress());
    checkResult();

    const auto lines = server.getRequestLines();
    // Exactly one request is expected, so a 202 must not lead to any further request.
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], "GET /tarnwick_update.php?v=1.0.4 HTTP/1.1");
}

TEST_F (UpdateCheck, FollowsFiveRedirectsButNotSix)
{
    {
        // Five redirects plus the final 202 make six requests. With six redirects the sixth
        // request still arrives, but its 302 must not be followed, so the count is again six and
        // the result is false.
        LoopbackHttpServer server (redirectChain (5));
        pointAt (server.getAddress());
        EXPECT_TRUE (checkResult());
        EXPECT_EQ (server.getRequestLines().size(), 6u);
    }
    {
        LoopbackHttpServer server (redirectChain (6));
        pointAt (server.getAddress());
        EXPECT_FALSE (checkResult());
        EXPECT_EQ (server.getRequestLines().size(), 6u);
    }
}

TEST_F (UpdateCheck, RefusedConnectionMeansNoUpdate)
{
    // The port was just closed by findClosedPort, so the connection is refused at once instead of
    // timing out.
    pointAt ("http://127.0.0.1:" + std::to_string (LoopbackHttpServer::findClosedPort()));
    EXPECT_FALSE (checkResult());
}

TEST_F (UpdateCheck, ServerThatNeverAnswersDoesNotHangTheDestructor)
{
    // The empty answer makes the server keep the connection open without replying until the server
    // itself is destroyed.
    LoopbackHttpServer server ([] (const std::string&) { return std::string(); });
    pointAt (server.getAddress());

    const auto seconds = secondsToDestroyRightAway();

    // One recorded request shows the check was really pending while the processor was destroyed.
    EXPECT_EQ (server.getRequestLines().size(), 1u);
    EXPECT_LT (seconds, 10.0);   // 3 s without a byte ends the request; the rest is slack
}

TEST_F (UpdateCheck, DestroyingRightAwayWaitsForTheAnswer)
{
    // The server holds its reply for 300 ms, so the processor is destroyed while its request is
    // still unanswered.
    LoopbackHttpServer server (answerWith (202, "Accepted"), 300ms);
    pointAt (server.getAddress());

    secondsToDestroyRightAway();

    EXPECT_EQ (server.getNumAnswersSent(), 1);
}

TEST_F (UpdateCheck, SecondStartStartsNothing)
{
    LoopbackHttpServer server (answerWith (200, "OK"));
    pointAt (server.getAddress());

    TarnwickAudioProcessor p;
    TarnwickAudioProcessorTestAccess::waitForUpdateCheck (p);
    // This starts the worker a second time after the first check has ended; the test expects no
    // joinable thread and no second request within 300 ms.
    TarnwickAudioProcessorTestAccess::startWorkerThread (p);

    EXPECT_FALSE (TarnwickAudioProcessorTestAccess::workerIsJoinable (p));
    EXPECT_FALSE (server.waitForRequests (2, 300ms));
    EXPECT_EQ (server.getRequestLines().size(), 1u);
}

TEST (MakerWebsite, OneAddressForUpdateQueryAndHomePage)
{
    const auto saved = MakerWebsite::getAddress();
    // An empty address brings back the default base; both derived addresses are expected to be
    // built from whichever base is set.
    MakerWebsite::setAddressForTesting ({});

    EXPECT_EQ (MakerWebsite::getAddress(), "https://tarnwick.example");
    EXPECT_EQ (MakerWebsite::getUpdateQueryAddress ("1.0.4"), "https://tarnwick.example/tarnwick_update.php?v=1.0.4");
    EXPECT_EQ (MakerWebsite::getHomePageAddress(), "https://tarnwick.example/");

    MakerWebsite::setAddressForTesting ("http://127.0.0.1:8080");
    EXPECT_EQ (MakerWebsite::getUpdateQueryAddress ("1.0.4"), "http://127.0.0.1:8080/tarnwick_update.php?v=1.0.4");

    // This plain TEST has no fixture TearDown, so it puts back the saved address itself.
    MakerWebsite::setAddressForTesting (saved);
}
