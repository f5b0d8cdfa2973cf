// Names looked up on worker threads (platform/lookup.h).

#include "platform/lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace {

std::atomic<Resolver> chosen{nullptr};

}  // namespace

// What the asker and the worker share: the answer, written once by the worker.
struct NameLookup {
    struct Answer {
        std::atomic<LookupState> state{LookupState::kWaiting};
        std::atomic<std::uint32_t> host{0};
    };
    // Held by both sides, so whichever finishes last frees it: the worker can still store its
    // answer after lookupForget().
    std::shared_ptr<Answer> answer;
};

bool readIpNumber(const char* name, std::uint32_t* host) {
    in_addr at{};
    if (inet_pton(AF_INET, name, &at) != 1) {
        return false;
    }
    *host = at.s_addr;
    return true;
}

bool systemResolver(const char* name, std::uint32_t* host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) == 0 && found != nullptr) {
        for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
            // The first IPv4 entry wins; its address is copied out before the list holding it is
            // freed.
            if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
                *host = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
                freeaddrinfo(found);
                return true;
            }
        }
    }
    if (found != nullptr) {
        freeaddrinfo(found);
    }
    return readIpNumber(name, host);
}

void useResolver(Resolver resolver) {
    chosen.store(resolver);
}

NameLookup* lookupStart(const char* name) {
    auto* lookup = new NameLookup{std::make_shared<NameLookup::Answer>()};
    const Resolver resolver = chosen.load() != nullptr ? chosen.load() : systemResolver;
    try {
        // The worker owns copies of what it needs, the name included, since it is detached and may
        // outlive both the caller's string and the NameLookup.
        std::thread([answer = lookup->answer, resolver, asked = std::string(name)] {
            std::uint32_t host = 0;
            const bool found = resolver(asked.c_str(), &host);
            // Address first, state second: a poll that sees kFound must also see the address that
            // goes with it.
            answer->host.store(host);
            answer->state.store(found ? LookupState::kFound : LookupState::kNotFound);
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started, so the asker gets an ordinary negative answer instead of
        // waiting forever.
        lookup->answer->state.store(LookupState::kNotFound);
    }
    return lookup;
}

LookupState lookupPoll(const NameLookup* lookup, std::uint32_t* host) {
    const LookupState state = lookup->answer->state.load();
    if (state == LookupState::kFound) {
        *host = lookup->answer->host.load();
    }
    return state;
}

void lookupForget(NameLookup* lookup) {
    delete lookup;
}
