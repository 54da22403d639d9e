// An 8 MiB body from a loopback server through an HTTP connection (request,
// capture, the growing body buffer, the connection's tear-down) beside
// libcurl alone receiving the same reply into a std::vector, in the same
// run. Goal: the connection at least half libcurl's rate (bytes_per_second).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <string>
#include <vector>

#include "JavaPtr.h"
#include "LoopbackServer.h"
#include "java/io/InputStream.h"
#include "java/lang/String.h"
#include "javax/microedition/io/HttpConnectionImpl.h"

namespace {

constexpr size_t BODY_SIZE = 8 * 1024 * 1024;

// Both statics are built on the first call and last for the process. The handler reads answer
// without capturing it because it is static, and answer must stay declared before instance:
// statics are destroyed in reverse order, so the server goes before the reply it sends.
loopback::Server& server() {
    static const std::string answer = loopback::reply("200 OK", "", std::string(BODY_SIZE, 'v'));
    static loopback::Server instance([](loopback::Stream& stream) {
        loopback::readRequest(stream);
        stream.write(answer);
    });
    return instance;
}

// libcurl may hand over the body in many pieces, so each is appended at the current end. The
// return value must equal the bytes offered, since any other count makes libcurl abort the
// transfer with a write error.
size_t appendToVector(char* data, size_t size, size_t count, void* user) {
    auto& body = *static_cast<std::vector<unsigned char>*>(user);
    size_t n = size * count;
    size_t at = body.size();
    body.resize(at + n);
    std::memcpy(body.data() + at, data, n);
    return n;
}

void BM_LibcurlIntoVector(benchmark::State& state) {
    std::string url = server().url("/body");
    for (auto _ : state) {
        // A fresh vector each time keeps the cost of growing to the full body inside the timing.
        std::vector<unsigned char> body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // curl_easy_setopt is variadic and reads a long here, so the cast is needed.
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendToVector);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy) != CURLE_OK || body.size() != BODY_SIZE) {
            state.SkipWithError("libcurl transfer failed");
        }
        curl_easy_cleanup(easy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BODY_SIZE));
}
// Wall time, because the CPU time of this thread would leave out its waits on the socket.
BENCHMARK(BM_LibcurlIntoVector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpConnectionBody(benchmark::State& state) {
    JavaPtr<java::lang::String> url(new java::lang::String(server().url("/body").c_str()));
    for (auto _ : state) {
        auto connection = jnew<javax::microedition::io::HttpConnectionImpl>(url);
        JavaPtr<java::io::InputStream> in = connection->openInputStream();
        // The whole body, 8388608 bytes, must be available as soon as the stream is opened; a
        // smaller count is taken as a failed transfer.
        if (in->available() != static_cast<int32_t>(BODY_SIZE)) {
            state.SkipWithError("connection transfer failed");
        }
        connection->close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BODY_SIZE));
}
BENCHMARK(BM_HttpConnectionBody)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
