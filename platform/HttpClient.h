// platform::HttpClient: one HTTP/1.1 exchange on libcurl, run synchronously on
// the caller's thread. The request goes out as given: the method, the URL
// text, exactly the listed header fields in their order (libcurl's own
// "Accept", and for POST its "Content-Type" and "Expect", are removed unless
// listed) and the body, for GET and POST alike (a HEAD sends none and reads
// no body). Only http and https are spoken, redirects too; at most 10 redirects
// are followed. HTTPS verifies certificates against the system store, or
// against the CA file set by setCaFile.
//
// The Receiver sees the final response only: a redirect or a 100 Continue
// restarts the capture (restart), then the status line and each field in the
// order received, then the body in chunks. Each text is the raw bytes of its
// line, without the line end. The transfer polls in short steps and asks
// keepWaiting at each one, so a caller can stop it by its own rules (the
// inactivity limit, a close); wake() from any other thread makes the current
// step end at once. One perform at a time per client.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class HttpClient {
  public:
    struct Request {
        std::string method = "GET";
        std::string url;
        std::vector<std::pair<std::string, std::string>> fields;
        std::vector<unsigned char> body;
    };

    class Receiver {
      public:
        virtual ~Receiver() = default;
        // A new response header begins: forget the status line and fields.
        virtual void restart() = 0;
        virtual void statusLine(const std::string& line) = 0;
        virtual void field(const std::string& name, const std::string& value) = 0;
        // Body bytes; false aborts the transfer (it then fails).
        virtual bool body(const unsigned char* bytes, size_t n) = 0;
        // Asked at every poll step; false ends the transfer as failed.
        virtual bool keepWaiting() = 0;
    };

    enum class Outcome { Completed, Failed };

    static constexpr int MAX_REDIRECTS = 10;
    // The length of one poll step, in milliseconds.
    static constexpr int POLL_STEP_MS = 20;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Runs the exchange to its end on this thread. Completed when the whole
    // response arrived (any status); Failed for a refused URL or protocol, a
    // network or TLS error, a field that would break the header (CR, LF, or a
    // ':' in a name), an abort by the receiver or keepWaiting.
    Outcome perform(const Request& request, Receiver& receiver);
    // Any thread: ends the current poll step of a running perform now.
    void wake();

    // The CA bundle HTTPS trusts; empty restores the system store. For tests.
    static void setCaFile(const std::string& path);
    // True when name and value can go out as one header line.
    static bool isSafeField(const std::string& name, const std::string& value);
    // Hands one received header line (with or without its line end) to the
    // receiver as perform does; atHeaderStart is true while the next line is
    // a block's status line, and the blank line that ends a block sets it.
    static void headerLine(bool& atHeaderStart, const char* data, size_t n, Receiver& receiver);

  private:
    void* multi_ = nullptr;  // CURLM*
};

}  // namespace platform
