#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 for the update check: it answers every request with
// what the responder returns for the request line. An empty answer keeps the
// connection open without a word until the server is destroyed.
class LoopbackHttpServer
{
public:
    using Responder = std::function<std::string (const std::string& requestLine)>;

    explicit LoopbackHttpServer (Responder responderToUse,
                                 std::chrono::milliseconds delayBeforeAnswer = std::chrono::milliseconds (0));
    ~LoopbackHttpServer();

    int getPort() const noexcept { return port; }
    std::string getAddress() const;

    std::vector<std::string> getRequestLines() const;
    int getNumAnswersSent() const noexcept { return answersSent.load(); }

    // Waits (bounded) until at least `count` requests have arrived.
    bool waitForRequests (size_t count, std::chrono::milliseconds timeout) const;

    static std::string response (int status, const std::string& reason,
                                 const std::string& extraHeaders = {}, const std::string& body = {});

    // A loopback port with nothing listening on it.
    static int findClosedPort();

private:
    void run();
    void serve (int connection);

    Responder responder;
    std::chrono::milliseconds delay;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> answersSent { 0 };
    mutable std::mutex mutex;
    std::vector<std::string> requestLines;
    std::vector<int> heldConnections;
    std::thread thread;
};
