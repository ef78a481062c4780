#pragma once
// For tests that wait on a server that never answers: the FTP clients made while this lives give
// up after `timeout` instead of the default; the old time-out is put back at the end.

#include <chrono>

#include "quarn/services/ftp_client.h"

class ScopedFtpTimeout {
public:
    explicit ScopedFtpTimeout(std::chrono::milliseconds timeout)
        : m_previous(CFtpClient::SetDefaultTimeout(timeout)) {}
    ~ScopedFtpTimeout() { CFtpClient::SetDefaultTimeout(m_previous); }
    ScopedFtpTimeout(const ScopedFtpTimeout&) = delete;
    ScopedFtpTimeout& operator=(const ScopedFtpTimeout&) = delete;

private:
    std::chrono::milliseconds m_previous;
};
