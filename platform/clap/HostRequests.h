#pragma once

#include "platform/clap/abi/Clap.h"

#include <cstdint>

namespace vl::clap
{
/** One instance's way of asking its host for a parameter flush or a main-thread callback.

    A host may take a lock of its own in these requests and hold it across its main thread's
    calls into us, which may wait for our own message thread. So our message thread never
    calls a host: what it asks for is handed to a thread of ours that nothing waits for, the
    courier, which asks the host. Every other thread (the host's main and audio threads) asks
    the host at once, without locking or allocating.

    The courier makes one request at a time, reading what it calls from the host's records
    under its own lock while the instance lives, and touches nothing of the instance's once
    the call is made. Destroying the object drops what the courier has not yet taken and
    waits for nothing of the host's: once it has returned, no thread of ours reads the host's
    records or calls the host for this instance, though a request already inside the host may
    still run there. When the last instance goes while the courier is inside a host, the
    library is kept loaded, so that the courier returns into code that is still there even if
    the host unloads the library under its lock. */
class HostRequests
{
public:
    enum class Kind : uint32_t
    {
        flush = 1u << 0,
        callback = 1u << 1,
    };

    explicit HostRequests (const clap_host_t& host) noexcept;
    ~HostRequests();

    HostRequests (const HostRequests&) = delete;
    HostRequests& operator= (const HostRequests&) = delete;

    /** The host's "clap.params", once init has found it (or null). */
    void setParams (const clap_host_params_t* params) noexcept;

    /** Asks the host, unless it cannot answer this kind. */
    void ask (Kind kind) noexcept;

private:
    friend class Courier;

    using Request = void (*) (const clap_host_t*);

    /** The host's function for a kind of request, or null when it has none. */
    Request requestFor (Kind kind) const noexcept;

    /** One pending request (a flush first), taken from `pending`: under the courier's lock. */
    struct Call
    {
        Request request;
        const clap_host_t* host;
    };
    Call takeNextPending() noexcept;

    const clap_host_t& host;
    const clap_host_params_t* params = nullptr;

    // The courier's, under its lock.
    uint32_t pending = 0;
    bool known = false;
};
} // namespace vl::clap
