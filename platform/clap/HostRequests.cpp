#include "platform/clap/HostRequests.h"

#include "platform/clap/MessageLoop.h"
#include "platform/system/SharedLibrary.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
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

        if (! clients.empty() || worker == nullptr)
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

    struct Delivery
    {
        const clap_host_t* host;
        const clap_host_params_t* params;
        uint32_t kinds;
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

            auto& client = **nextPending();
            const Delivery delivery { &client.host, client.params, client.pending };
            client.pending = 0;

            self.inHost = true;
            guard.unlock();
            HostRequests::deliver (*delivery.host, delivery.params, delivery.kinds);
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
    Courier& courier()
    {
        static Courier instance;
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
    const bool answerable = kind == Kind::flush ? params != nullptr && params->request_flush != nullptr
                                                : host.request_callback != nullptr;

    if (! answerable)
        return;

    if (MessageLoop::isOwnThread())
        courier().ask (*this, (uint32_t) kind);
    else
        deliver (host, params, (uint32_t) kind);
}

void HostRequests::deliver (const clap_host_t& host, const clap_host_params_t* params, uint32_t kinds) noexcept
{
    if ((kinds & (uint32_t) Kind::flush) != 0 && params != nullptr && params->request_flush != nullptr)
        params->request_flush (&host);

    if ((kinds & (uint32_t) Kind::callback) != 0 && host.request_callback != nullptr)
        host.request_callback (&host);
}
} // namespace vl::clap
