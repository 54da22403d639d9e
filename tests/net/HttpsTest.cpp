// HTTPS to a loopback server whose certificate for 127.0.0.1 the test makes
// itself: refused while only the system's authorities are trusted, accepted
// once the connection trusts the test's certificate.
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "HttpTestSupport.h"
#include "java/io/IOException.h"
#include "platform/HttpClient.h"

namespace {

using namespace httptest;

// Runs a TLS server on the loopback address with a certificate made on the spot, and checks that
// the HTTPS client refuses it until it is named as an authority. TestCertificate makes the key and
// the signed certificate and writes the certificate to a temporary file for the client. TlsStream
// does the server's handshake on an accepted socket and then carries the plain bytes of the
// request and reply. The refused connection has to come first, because the CA file is a static
// setting of the client.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A self-signed certificate for 127.0.0.1 with its key, also written as PEM.
class TestCertificate {
  public:
    TestCertificate() : key_(EVP_EC_gen("P-256")), cert_(X509_new()) {
        // The version field counts from zero, so 2 means X.509 v3, the version that allows
        // extensions.
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        // Starts an hour in the past, so the certificate is already valid when the handshake
        // checks it.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate requires.
        X509_set_issuer_name(cert_, name);
        // The address goes in the subject alternative name, where clients look for an IP address,
        // and CA:TRUE lets the certificate act as its own authority. Signing comes last because
        // the signature covers the extensions.
        ok_ = addExtension(cert_, NID_subject_alt_name, "IP:127.0.0.1") &&
              addExtension(cert_, NID_basic_constraints, "critical,CA:TRUE") &&
              X509_sign(cert_, key_, EVP_sha256()) > 0;
        // The process ID keeps test processes running side by side from overwriting each other's
        // file.
        path_ = std::filesystem::temp_directory_path() /
                ("vx_https_ca_" + std::to_string(getpid()) + ".pem");
        if (FILE* out = std::fopen(path_.c_str(), "w")) {
            // Only the certificate is written; the private key stays in memory.
            ok_ = ok_ && PEM_write_X509(out, cert_) == 1;
            std::fclose(out);
        }
    }
    ~TestCertificate() {
        std::filesystem::remove(path_);
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    bool ok() const { return ok_; }
    X509* cert() const { return cert_; }
    EVP_PKEY* key() const { return key_; }
    std::string path() const { return path_.string(); }

  private:
    EVP_PKEY* key_;
    X509* cert_;
    bool ok_ = false;
    std::filesystem::path path_;
};

class TlsStream : public loopback::Stream {
  public:
    TlsStream(SSL_CTX* context, int fd) : fd_(fd), ssl_(SSL_new(context)) {
        SSL_set_fd(ssl_, fd);
        // The handshake runs inside the constructor, so accepted() has to be asked before the
        // stream is used.
        accepted_ = SSL_accept(ssl_) == 1;
    }
    ~TlsStream() override {
        // OpenSSL allows SSL_shutdown() only on a connection whose handshake succeeded.
        if (accepted_) {
            SSL_shutdown(ssl_);
        }
        SSL_free(ssl_);
    }
    bool accepted() const { return accepted_; }
    long read(char* into, size_t n, int timeoutMs) override {
        // Bytes that OpenSSL has already decrypted no longer show on the socket. Polling while
        // some are pending could wait out the whole timeout with data at hand.
        if (SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) {
                return 0;
            }
        }
        int got = SSL_read(ssl_, into, static_cast<int>(n));
        // A timeout, a closed connection and an error all come back as 0, so the caller cannot
        // tell them apart.
        return got > 0 ? got : 0;
    }
    bool write(const char* bytes, size_t n) override {
        // An empty write succeeds without a call, since SSL_write() is not defined for zero bytes.
        return n == 0 || SSL_write(ssl_, bytes, static_cast<int>(n)) == static_cast<int>(n);
    }
    bool peerClosedWithin(int ms) override {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

  private:
    int fd_;
    SSL* ssl_;
    bool accepted_ = false;
};

TEST(Https, TheTestCertificateIsTrustedOnlyThroughTheCaSeam) {
    TestCertificate certificate;
    ASSERT_TRUE(certificate.ok());
    // Declared before the server, so it is destroyed after it; the server's stream factory uses
    // this context for each connection.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                              &SSL_CTX_free);
    ASSERT_EQ(SSL_CTX_use_certificate(context.get(), certificate.cert()), 1);
    ASSERT_EQ(SSL_CTX_use_PrivateKey(context.get(), certificate.key()), 1);
    loopback::Server server(always(loopback::reply("200 OK", "X-Tls: yes\r\n", "secure")),
                            [&](int fd) -> std::unique_ptr<loopback::Stream> {
                                // Limits each socket read to five seconds, so a silent client
                                // cannot block the handshake or a read forever.
                                timeval bound{5, 0};
                                setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
                                auto stream = std::make_unique<TlsStream>(context.get(), fd);
                                if (!stream->accepted()) {
                                    // Null tells the server that there is no usable stream, as
                                    // when the client breaks off the handshake.
                                    return nullptr;
                                }
                                return stream;
                            });
    std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/s";

    JavaPtr<HttpConnectionImpl> untrusted = openHttp(url);
    // Opening the connection succeeds; the refusal only appears when the response is asked for.
    EXPECT_THROW(untrusted->getResponseCode(), java::io::IOException);

    platform::HttpClient::setCaFile(certificate.path());
    JavaPtr<HttpConnectionImpl> trusted = openHttp(url);
    EXPECT_EQ(trusted->getResponseCode(), 200);
    // HTTP/2 has no reason phrase, so receiving "OK" shows which protocol was used.
    EXPECT_EQ(text(trusted->getResponseMessage()), "OK") << "HTTP/1.1, not HTTP/2";
    EXPECT_EQ(text(trusted->getHeaderField(jstr("x-tls"))), "yes");
    EXPECT_EQ(readAll(trusted->openInputStream()), "secure");
    EXPECT_EQ(trusted->getPort(), server.port());
    // The setting outlives this test, while the certificate's destructor deletes the file it
    // names, so the path is replaced here.
    platform::HttpClient::setCaFile("");
}

}  // namespace
