#include "platform/clap/HostRequests.h"

#include "platform/clap/MessageLoop.h"
#include "platform/system/SharedLibrary.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace vl::clap
{
/** The process's one thread that asks hosts on behalf of our own message thread. It starts
    with the first request and ends with the last instance that asked. */
class Courier
{
public:
    void ask (HostRequests& client, uint32_t kind)
    {
        const std::lock_guard<std::mutex> guard (lock);
        client.pending |= kind;

        if (! client.known)
        {
            client.known = true;
            clients.push_back (&client);
        }

        if (worker == nullptr)
            start();

        woken.notify_one();
    }

    // Never waits for a host: a courier inside one is left to end on its own.
    void forget (HostRequests& client)
    {
        std::unique_lock<std::mutex> guard (lock);

        if (! client.known)
            return;

        clients.erase (std::find (clients.begin(), clients.end(), &client));

        if (! clients.empty())
            return;

        std::vector<HostRequests*>().swap (clients);

        if (worker == nullptr)
            return;

        const auto ending = std::move (worker);
        ending->stopping = true;

        if (ending->inHost)
        {
            ending->thread.detach();
            guard.unlock();
            system::keepThisLibraryLoaded();
            return;
        }

        guard.unlock();
        woken.notify_all();
        ending->thread.join();
    }

private:
    struct Worker
    {
        std::thread thread;
        bool stopping = false;
        bool inHost = false;
    };

    // Without a thread the request waits for the next one, which tries again.
    void start()
    {
        try
        {
            worker = std::make_shared<Worker>();
            worker->thread = std::thread ([this, self = worker] { run (*self); });
        }
        catch (const std::system_error&)
        {
            worker.reset();
        }
    }

    // A worker that was left inside a host returns to find itself stopped, and touches
    // nothing else.
    void run (Worker& self)
    {
        std::unique_lock<std::mutex> guard (lock);

        for (;;)
        {
            woken.wait (guard, [&] { return self.stopping || nextPending() != clients.end(); });

            if (self.stopping)
                return;

            // Everything the call needs is read now: its instance may be gone when it returns.
            const auto call = (*nextPending())->takeNextPending();

            self.inHost = true;
            guard.unlock();
            if (call.request != nullptr)
                call.request (call.host);
            guard.lock();
            self.inHost = false;
        }
    }

    std::vector<HostRequests*>::iterator nextPending()
    {
        return std::find_if (clients.begin(), clients.end(), [] (const HostRequests* c) { return c->pending != 0; });
    }

    std::mutex lock;
    std::condition_variable woken;
    std::vector<HostRequests*> clients;
    std::shared_ptr<Worker> worker;
};

namespace
{
    // Never destroyed: at exit its thread may still wait on its condition, which a static
    // destructor would wait for in turn, for ever. It lives in this library's own storage and
    // holds no memory while no instance is known, so an unloaded library leaves nothing.
    Courier& courier()
    {
        alignas (Courier) static unsigned char storage[sizeof (Courier)];
        static auto& instance = *new (storage) Courier();
        return instance;
    }
} // namespace

//==============================================================================
HostRequests::HostRequests (const clap_host_t& hostIn) noexcept : host (hostIn) {}

HostRequests::~HostRequests()
{
    courier().forget (*this);
}

void HostRequests::setParams (const clap_host_params_t* hostParams) noexcept
{
    params = hostParams;
}

void HostRequests::ask (Kind kind) noexcept
{
    const auto request = requestFor (kind);

    if (request == nullptr)
        return;

    if (MessageLoop::isOwnThread())
        courier().ask (*this, (uint32_t) kind);
    else
        request (&host);
}

HostRequests::Request HostRequests::requestFor (Kind kind) const noexcept
{
    if (kind == Kind::flush)
        return params != nullptr ? params->request_flush : nullptr;

    return host.request_callback;
}

HostRequests::Call HostRequests::takeNextPending() noexcept
{
    const auto kind = (pending & (uint32_t) Kind::flush) != 0 ? Kind::flush : Kind::callback;
    pending &= ~(uint32_t) kind;
    return { requestFor (kind), &host };
}
} // namespace vl::clap
