#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace ombrex::test
{
/** A small HTTP/1.1 server on 127.0.0.1 for download tests. It answers one connection at a
    time, each request by its path from a table of replies; an unknown path gets 404. */
class LoopbackHttpServer
{
public:
    struct Reply
    {
        enum class Framing
        {
            contentLength,   ///< "Content-Length" and the whole body
            chunked,         ///< "Transfer-Encoding: chunked", the body in small chunks
            truncated,       ///< "Content-Length" of the whole body, half of it sent, then closed
            silent           ///< reads the request and never answers
        };

        int status = 200;
        juce::MemoryBlock body;
        Framing framing = Framing::contentLength;
        juce::String location;   ///< a "Location" header when not empty
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    void serve (const juce::String& path, const Reply& reply);

    /** The server's address for a path ("/fact.zip"). */
    juce::URL url (const juce::String& path) const;

    int getPort() const noexcept { return port; }
    int requestCount() const noexcept { return requests.load(); }

private:
    void run();
    void answer (int client);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> requests { 0 };
    std::mutex tableLock;
    std::map<juce::String, Reply> replies;
    std::thread thread;
};

/** A port on 127.0.0.1 where nothing listens: connections to it are refused. */
int refusingLoopbackPort();
} // namespace ombrex::test
