#pragma once
// The dial-up backend the process uses, chosen at first use from what the system offers; tests
// install their own for a scope.

#include <memory>

#include "platform/dialup_backend.h"

namespace platform {

// A backend for the system as PATH shows it now: NetworkManager's when nmcli is found, else one
// that has no dial-up service.
std::unique_ptr<DialupBackend> MakeSystemDialupBackend();

// The backend of this process: the one a ScopedDialupBackend installed, else the system's,
// chosen once at the first call.
DialupBackend& CurrentDialupBackend();

// Makes `backend` the process's backend while this lives, then restores the previous one.
// Scopes nest; `backend` must outlive this object.
class ScopedDialupBackend {
public:
    explicit ScopedDialupBackend(DialupBackend& backend);
    ~ScopedDialupBackend();
    ScopedDialupBackend(const ScopedDialupBackend&) = delete;
    ScopedDialupBackend& operator=(const ScopedDialupBackend&) = delete;

private:
    DialupBackend* m_previous;
};

}  // namespace platform
