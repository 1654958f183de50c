#include "testsupport/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace
{
    int openLoopbackSocket (int& portOut)
    {
        const auto fd = ::socket (AF_INET, SOCK_STREAM, 0);

        if (fd < 0)
            throw std::runtime_error ("socket failed");

        // SO_REUSEADDR lets a port that was just freed be bound again without waiting out
        // TIME_WAIT.
        int yes = 1;
        ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 asks the kernel for any free port; getsockname below reads back which one it
        // chose.
        address.sin_port = 0;

        if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (fd);
            throw std::runtime_error ("bind failed");
        }

        socklen_t length = sizeof (address);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        portOut = ntohs (address.sin_port);
        return fd;
    }

    bool waitReadable (int fd, int timeoutMs)
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, timeoutMs) > 0;
    }
}

LoopbackHttpServer::LoopbackHttpServer (Responder responderToUse, std::chrono::milliseconds delayBeforeAnswer)
    : responder (std::move (responderToUse)), delay (delayBeforeAnswer)
{
    listener = openLoopbackSocket (port);

    // The backlog of 16 holds connections that arrive while serve is busy with another one on the
    // single thread.
    if (::listen (listener, 16) != 0)
    {
        ::close (listener);
        throw std::runtime_error ("listen failed");
    }

    thread = std::thread ([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Setting stopping before the join ends run's loop and cuts short serve's read loop and answer
    // delay.
    stopping = true;
    thread.join();

    for (auto fd : heldConnections)
        ::close (fd);

    ::close (listener);
}

std::string LoopbackHttpServer::getAddress() const
{
    return "http://127.0.0.1:" + std::to_string (port);
}

std::vector<std::string> LoopbackHttpServer::getRequestLines() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requestLines;
}

bool LoopbackHttpServer::waitForRequests (size_t count, std::chrono::milliseconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;

    while (std::chrono::steady_clock::now() < end)
    {
        if (getRequestLines().size() >= count)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // One more check after the deadline counts a request that arrived during the last sleep.
    return getRequestLines().size() >= count;
}

std::string LoopbackHttpServer::response (int status, const std::string& reason,
                                          const std::string& extraHeaders, const std::string& body)
{
    // Content-Length and Connection: close are always added so the client knows where the body
    // ends; extraHeaders must carry their own CRLF, as redirectChain's Location header does.
    return "HTTP/1.1 " + std::to_string (status) + " " + reason + "\r\n"
         + extraHeaders
         + "Content-Length: " + std::to_string (body.size()) + "\r\n"
         + "Connection: close\r\n\r\n"
         + body;
}

int LoopbackHttpServer::findClosedPort()
{
    // The port is bound and then closed at once, which leaves a loopback port with nothing
    // listening on it.
    int closedPort = 0;
    ::close (openLoopbackSocket (closedPort));
    return closedPort;
}

void LoopbackHttpServer::run()
{
    while (! stopping)
    {
        // The 20 ms poll timeout lets the loop re-check stopping instead of blocking inside
        // accept.
        if (! waitReadable (listener, 20))
            continue;

        const auto connection = ::accept (listener, nullptr, nullptr);

        if (connection >= 0)
            serve (connection);
    }
}

void LoopbackHttpServer::serve (int connection)
{
    std::string request;
    char chunk[1024];

    // Reads the request head, giving up after about two seconds of silence.
    for (int waits = 0; request.find ("\r\n\r\n") == std::string::npos && waits < 100 && ! stopping;)
    {
        // Only silent polls add to the 100-wait limit and the count is never reset, so the limit
        // applies to total quiet time across the whole read.
        if (! waitReadable (connection, 20))
        {
            ++waits;
            continue;
        }

        const auto received = ::recv (connection, chunk, sizeof (chunk), 0);

        // Zero means the client closed and a negative value means an error; either way the bytes
        // read so far are used.
        if (received <= 0)
            break;

        request.append (chunk, (size_t) received);
    }

    // With no CRLF, find returns npos and the whole request, which may be empty, becomes the
    // request line.
    const auto requestLine = request.substr (0, request.find ("\r\n"));

    {
        const std::lock_guard<std::mutex> lock (mutex);
        requestLines.push_back (requestLine);
    }

    const auto answer = responder (requestLine);

    if (answer.empty())
    {
        // The held socket is touched only by this thread, and it is closed by the destructor only
        // after the join.
        heldConnections.push_back (connection);
        return;
    }

    // The delay runs in 10 ms steps so that stopping can cut it short; for example, 300 ms is 30
    // steps.
    for (auto waited = std::chrono::milliseconds (0); waited < delay && ! stopping; waited += std::chrono::milliseconds (10))
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    ::send (connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    // The count goes up after the send call, whatever that call returned.
    ++answersSent;
    ::shutdown (connection, SHUT_WR);

    // Lets the client read everything before the socket goes away.
    for (int waits = 0; waits < 50 && waitReadable (connection, 20) ; ++waits)
        if (::recv (connection, chunk, sizeof (chunk), 0) <= 0)
            break;

    ::close (connection);
}
