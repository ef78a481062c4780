#pragma once
// The system's dial-up service as quarn uses it: which entries exist, which are up, bringing one
// up and taking it down. platform/dialup_system.h chooses the process's backend.

#include <optional>
#include <string>
#include <vector>

namespace platform {

// What one dial attempt asks for.
struct DialRequest {
    std::string entry;
    std::string user;      // "" leaves the entry's own
    std::string password;  // "" leaves the entry's own
};

// The backend's name for a connection it started, also one whose attempt failed; nullopt: none.
using DialupHandle = std::optional<std::string>;

// Operations block their thread until the service has answered. A backend keeps no state between
// calls, so any thread may call it.
class DialupBackend {
public:
    virtual ~DialupBackend() = default;

    // False when this system has no dial-up service; every other operation then fails.
    virtual bool Present() const = 0;
    // 1 with `names` holding the entries whose connection is up; 0 when they could not be listed.
    virtual int ListActive(std::vector<std::string>& names) = 0;
    // 1 with `names` holding every entry a user may choose to dial; 0 when they could not be
    // listed.
    virtual int ListEntries(std::vector<std::string>& names) = 0;
    // Brings `request.entry` up, waiting until it is up (1) or the attempt failed (0). `handle` is
    // set whenever an attempt was started, so that a failed one can be hung up too.
    virtual int Dial(const DialRequest& request, DialupHandle& handle) = 0;
    // Ends the connection or failed attempt `handle` names; nothing when it names none.
    virtual void HangUp(const DialupHandle& handle) = 0;
};

}  // namespace platform
