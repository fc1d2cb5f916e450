#pragma once

#include "platform/clap/HostMisuse.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vl::clap
{
/** Writes the exception being handled as one line to standard error, "what: problem: its
    text". Call it from a catch block only. */
void reportFailedCall (const char* what, const char* problem) noexcept;

/** Runs body for a caller in C: an exception (running out of memory, say) must not unwind
    into the host's code, so it is reported with what and problem and the call gives its
    result type's zero (false, 0, null, CLAP_PROCESS_ERROR). */
template <typename Body>
auto guardedCall (const char* what, const char* problem, Body&& body) noexcept -> decltype (body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        reportFailedCall (what, problem);
    }

    if constexpr (! std::is_void_v<decltype (body())>)
        return {};
}

/** Where a call stands in its object's life, as the entry point checks it. */
enum class EntryLife
{
    any,       // no check
    afterInit, // the object's readyFor (call) says whether it goes on
    ends,      // the call deletes the object
};

/** One call of the host's as it reaches an object of ours. */
struct EntryCall
{
    const char* name;
    EntryLife life;

    /** The host's misuse of this call: one line (see reportHostMisuse). */
    void misuse (const char* problem) const { reportHostMisuse (name, problem); }
};

/** A C entry point made from its description: the call's name, the method behind it and its
    life-cycle check. The function the host calls recovers the object from its record
    (Object::recover (handle, call), which reports an unusable record and gives null), checks
    the call's place in the object's life, runs the method (given the EntryCall first when it
    takes one) under the exception guard, and answers the result type's zero otherwise. */
template <typename Object, typename Result, bool takesCall, typename... Args>
struct EntryPoint
{
    using Method = std::conditional_t<takesCall, Result (Object::*) (const EntryCall&, Args...),
                                      Result (Object::*) (Args...)>;

    const char* name;
    Method method;
    EntryLife life;

    template <const auto& table, std::size_t index>
    static Result enter (typename Object::Handle handle, Args... args) noexcept
    {
        const auto& entry = std::get<index> (table);
        const EntryCall call { entry.name, entry.life };

        return guardedCall (call.name, "the call failed", [&]() -> Result
        {
            auto* object = Object::recover (handle, call);

            if (object == nullptr || (call.life == EntryLife::afterInit && ! object->readyFor (call)))
                return Result();

            if constexpr (takesCall)
                return (object->*entry.method) (call, args...);
            else
                return (object->*entry.method) (args...);
        });
    }
};

template <typename Method>
struct EntryPointOf;

template <typename Object, typename Result, typename... Args>
struct EntryPointOf<Result (Object::*) (const EntryCall&, Args...)>
{
    using Type = EntryPoint<Object, Result, true, Args...>;
};

template <typename Object, typename Result, typename... Args>
struct EntryPointOf<Result (Object::*) (Args...)>
{
    using Type = EntryPoint<Object, Result, false, Args...>;
};

/** One line of a record's description. */
template <typename Method>
constexpr auto entry (const char* name, Method method, EntryLife life = EntryLife::any)
{
    return typename EntryPointOf<Method>::Type { name, method, life };
}

/** A record's description: its entry points in the order of the record's functions. */
template <typename... Entries>
constexpr auto entries (Entries... lines)
{
    return std::tuple<Entries...> { lines... };
}

template <typename Record, const auto& table, std::size_t... index, typename... Leading>
constexpr Record makeRecordOf (std::index_sequence<index...>, Leading... leading)
{
    using Table = std::decay_t<decltype (table)>;
    return Record { leading..., &std::tuple_element_t<index, Table>::template enter<table, index>... };
}

/** The C record of a description: its leading fields (a descriptor, the object), then one
    function per entry. A table must be a constant with static storage. */
template <typename Record, const auto& table, typename... Leading>
constexpr Record makeRecord (Leading... leading)
{
    constexpr auto size = std::tuple_size_v<std::decay_t<decltype (table)>>;
    return makeRecordOf<Record, table> (std::make_index_sequence<size>(), leading...);
}
} // namespace vl::clap
