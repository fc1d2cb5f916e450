/*
 * Runs a small HTTP/1.1 server on a loopback port the kernel chooses, answering requests from a
 * table of canned replies. The constructor binds and listens, then starts a thread whose run loop
 * polls the listener every 20 ms and hands each accepted client to answer, one at a time. answer
 * reads the headers, looks the path up under tableLock and writes the reply with the framing the
 * Reply asks for. The destructor sets stopping, joins the thread and only then closes the
 * listener.
 */
#include "tests/presets/download/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrex::test
{
namespace
{
int listenOnLoopback (int& boundPort)
{
    const auto fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back the one it chose.
    address.sin_port = 0;

    socklen_t length = sizeof (address);

    if (fd < 0 || ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (fd, 8) != 0 || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        // A valid socket whose bind, listen or getsockname failed is closed before returning -1.
        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    boundPort = ntohs (address.sin_port);
    return fd;
}

/** Waits up to a timeout for the socket to become readable. */
bool readable (int fd, int timeoutMs)
{
    pollfd entry { fd, POLLIN, 0 };
    return ::poll (&entry, 1, timeoutMs) > 0;
}

void sendAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process; on any error the rest is dropped.
        const auto sent = ::send (fd, bytes, size, MSG_NOSIGNAL);

        if (sent <= 0)
            return;

        bytes += sent;
        size -= (size_t) sent;
    }
}

void sendText (int fd, const juce::String& text)
{
    sendAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String statusLine (int status)
{
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : status < 400 ? "Found" : "Error";
    return "HTTP/1.1 " + juce::String (status) + " " + reason + "\r\n";
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    listener = listenOnLoopback (port);
    jassert (listener >= 0);
    thread = std::thread ([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // stopping must be set before join so that run and answer leave their loops; closing the
    // listener after join keeps poll and accept off a closed descriptor.
    stopping = true;
    thread.join();
    ::close (listener);
}

void LoopbackHttpServer::serve (const juce::String& path, const Reply& reply)
{
    const std::lock_guard<std::mutex> held (tableLock);
    replies[path] = reply;
}

juce::URL LoopbackHttpServer::url (const juce::String& path) const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + path);
}

void LoopbackHttpServer::run()
{
    while (! stopping)
    {
        if (! readable (listener, 20))
            continue;

        const auto client = ::accept (listener, nullptr, nullptr);

        if (client >= 0)
        {
            answer (client);
            ::close (client);
        }
    }
}

void LoopbackHttpServer::answer (int client)
{
    juce::String request;
    char buffer[1024];

    // Reads only up to the blank line ending the headers. If 5 s pass with no data, or stopping is
    // set, the loop ends and the partial request is still answered.
    while (! request.contains ("\r\n\r\n") && ! stopping && readable (client, 5000))
    {
        const auto got = ::recv (client, buffer, sizeof (buffer), 0);

        if (got <= 0)
            return;

        request += juce::String::fromUTF8 (buffer, (int) got);
    }

    ++requests;
    // The path is the text between the first two spaces: "GET /fact.zip HTTP/1.1" gives
    // "/fact.zip".
    const auto path = request.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

    Reply reply;
    reply.status = 404;
    reply.body.append ("no such file", 12);

    {
        const std::lock_guard<std::mutex> held (tableLock);

        // The reply is copied out under the lock, so serve may change the table while the body is
        // being sent.
        if (const auto found = replies.find (path); found != replies.end())
            reply = found->second;
    }

    using Framing = Reply::Framing;

    if (reply.framing == Framing::silent)
    {
        // Holds the connection open until the client gives up or the server stops.
        while (! stopping)
            if (readable (client, 20) && ::recv (client, buffer, sizeof (buffer), 0) <= 0)
                return;

        return;
    }

    // JUCE's curl stream drops the first header line after the status line, so a header
    // that matters never comes first here (nor, in practice, from real servers).
    auto head = statusLine (reply.status) + "Server: loopback\r\n";

    if (reply.location.isNotEmpty())
        head << "Location: " << reply.location << "\r\n";

    if (reply.framing == Framing::chunked)
        head << "Transfer-Encoding: chunked\r\n";
    else
        head << "Content-Length: " << juce::String ((juce::int64) reply.body.getSize()) << "\r\n";

    head << "Connection: close\r\n\r\n";
    sendText (client, head);

    const auto* data = static_cast<const char*> (reply.body.getData());
    const auto size = reply.body.getSize();

    switch (reply.framing)
    {
        case Framing::contentLength:
            sendAll (client, data, size);
            break;

        case Framing::truncated:
            // Content-Length still names the whole body, so the client sees the connection close
            // early; a 10-byte body sends 5 bytes.
            sendAll (client, data, size / 2);
            break;

        case Framing::chunked:
            // Each chunk is its size in hex, CRLF, the data, then CRLF. A 2500-byte body goes as
            // 3e8, 3e8 and 1f4, followed by the zero-length terminating chunk.
            for (size_t offset = 0; offset < size; offset += 1000)
            {
                const auto length = std::min<size_t> (1000, size - offset);
                sendText (client, juce::String::toHexString ((juce::int64) length) + "\r\n");
                sendAll (client, data + offset, length);
                sendText (client, "\r\n");
            }

            sendText (client, "0\r\n\r\n");
            break;

        case Framing::silent:
            break;
    }
}

int refusingLoopbackPort()
{
    int port = 0;
    // The port is bound and then released, so connections to it are refused until something else
    // takes it.
    const auto fd = listenOnLoopback (port);
    ::close (fd);
    return port;
}
} // namespace ombrex::test
