#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace zarvo {

// A self-signed certificate for 127.0.0.1 and "localhost", made fresh for one test run, with its
// key: a TLS server configuration for loopback servers, trusted only by the clients told to.
struct TestTlsIdentity {
    QSslCertificate certificate;
    QSslKey key;

    static TestTlsIdentity make();
    QSslConfiguration serverConfiguration() const;
};

} // namespace zarvo
