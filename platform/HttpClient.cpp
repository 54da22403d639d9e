/*
 * Runs one HTTP exchange by driving a libcurl multi handle on the calling thread until the
 * transfer ends or the receiver stops it. perform checks the fields and the URL, configure turns
 * the request into options on a fresh easy handle, and a loop then alternates between letting
 * libcurl work, reading its finished messages and polling. During that work libcurl calls onHeader
 * and onBody, which reach the receiver through a Transfer on perform's stack. The multi handle
 * outlives single exchanges; the CA path is shared by all clients under a lock.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

std::mutex caFileLock;
std::string caFile;

// Returns a copy made under the lock, so configure can keep using the path after another thread
// replaces it.
std::string currentCaFile() {
    std::lock_guard<std::mutex> guard(caFileLock);
    return caFile;
}

// Folds ASCII letters only, whatever the locale. The loop stops where the shorter string ends, and
// the last test demands that both end there: "Accept" against "Accepted" stops at i = 6 and
// answers false.
bool equalsIgnoreCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

bool hasField(const HttpClient::Request& request, const char* name) {
    for (const auto& [key, value] : request.fields) {
        if (equalsIgnoreCase(key, name)) {
            return true;
        }
    }
    return false;
}

// The state the libcurl callbacks share with perform.
struct Transfer {
    HttpClient::Receiver* receiver = nullptr;
    // Kept between callbacks because libcurl hands over one header line per call.
    bool atHeaderStart = true;  // the next header line is a status line
    // Set when the receiver refuses body bytes; perform then answers Failed whatever result
    // libcurl reports.
    bool aborted = false;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    HttpClient::headerLine(transfer.atHeaderStart, data, size * count, *transfer.receiver);
    // Any count other than the full one would make libcurl fail the transfer.
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!transfer.receiver->body(reinterpret_cast<const unsigned char*>(data), n)) {
        transfer.aborted = true;
        return 0;  // libcurl fails the transfer with a write error
    }
    return n;
}

// The first client built runs curl_global_init; clients built at the same moment wait until it has
// finished.
std::once_flag globalInit;

// Owns the easy handle and the header list of one exchange.
class EasyHandle {
  public:
    EasyHandle() : easy_(curl_easy_init()) {
        if (easy_ == nullptr) {
            throw std::runtime_error("curl_easy_init failed");
        }
    }
    ~EasyHandle() {
        // The easy handle goes first, because it refers to the header list until it is cleaned up.
        curl_easy_cleanup(easy_);
        curl_slist_free_all(fields_);
    }
    EasyHandle(const EasyHandle&) = delete;
    EasyHandle& operator=(const EasyHandle&) = delete;

    CURL* get() const { return easy_; }
    bool addField(const std::string& line) {
        // On failure libcurl returns null and leaves the old list intact, so fields_ is replaced
        // only after the check and the destructor can still free it.
        curl_slist* grown = curl_slist_append(fields_, line.c_str());
        if (grown == nullptr) {
            return false;
        }
        fields_ = grown;
        return true;
    }
    curl_slist* fields() const { return fields_; }

  private:
    CURL* easy_;
    curl_slist* fields_ = nullptr;
};

bool configure(EasyHandle& handle, const HttpClient::Request& request, Transfer& transfer) {
    CURL* easy = handle.get();
    bool post = request.method == "POST";
    // Every method but HEAD sends its body (POST even an empty one), and
    // libcurl adds its own Content-Type and Expect to any request that does;
    // they are removed, so only the fields the caller set go out.
    bool sendsBody = request.method != "HEAD" && (post || !request.body.empty());
    for (const auto& [name, value] : request.fields) {
        // An empty value needs libcurl's "Name;" form, or the field is removed.
        if (!handle.addField(value.empty() ? name + ";" : name + ": " + value)) {
            return false;
        }
    }
    // A name with a bare colon tells libcurl to leave out its own header of that name. hasField
    // ignores case, so a caller's "accept" counts as listed.
    if (!hasField(request, "Accept") && !handle.addField("Accept:")) {
        return false;
    }
    if (sendsBody && !hasField(request, "Content-Type") && !handle.addField("Content-Type:")) {
        return false;
    }
    if (sendsBody && !hasField(request, "Expect") && !handle.addField("Expect:")) {
        return false;
    }
    // A libcurl that does not know the protocol options answers with an error here, and the
    // request is then not sent without its limit to http and https.
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) {
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(HttpClient::MAX_REDIRECTS));
    // Keeps libcurl from using signals, which act on the whole process and not just on this
    // thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Comes after the last addField: libcurl stores this pointer without copying the list, and the
    // first append changes it from null.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handle.fields());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    std::string ca = currentCaFile();
    if (!ca.empty()) {
        // libcurl copies string options, so ca may go out of scope before the transfer runs.
        curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    }
    if (request.method == "HEAD") {
        // libcurl sends a HEAD without a body, and reads none back.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return true;
    }
    if (sendsBody) {
        // libcurl copies the body; any method other than POST keeps its name.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(
            easy, CURLOPT_COPYPOSTFIELDS,
            request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        // Setting post fields turns the request into a POST, so a GET with a body needs its name
        // put back.
        if (!post) {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
    }
    return true;
}

}  // namespace

HttpClient::HttpClient() {
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (multi_ == nullptr) {
        throw std::runtime_error("curl_multi_init failed");
    }
}

HttpClient::~HttpClient() {
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::headerLine(bool& atHeaderStart, const char* data, size_t n, Receiver& receiver) {
    size_t end = n;
    while (end > 0 && (data[end - 1] == '\n' || data[end - 1] == '\r')) {
        --end;
    }
    if (end == 0) {
        atHeaderStart = true;  // the blank line closes a header block
        return;
    }
    std::string line(data, end);
    if (atHeaderStart) {
        // Every block (a 100 Continue, a redirect, the final reply) starts over.
        atHeaderStart = false;
        receiver.restart();
        receiver.statusLine(line);
        return;
    }
    // For "Content-Type: text/html" the colon is at 12, valueStart moves from 13 to 14 past the
    // space, and the value is the 9 characters up to 23. Later colons stay in the value.
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return;  // a folded or broken line carries no field of its own
    }
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) {
        ++valueStart;
    }
    size_t valueEnd = line.size();
    while (valueEnd > valueStart && (line[valueEnd - 1] == ' ' || line[valueEnd - 1] == '\t')) {
        --valueEnd;
    }
    receiver.field(line.substr(0, colon), line.substr(valueStart, valueEnd - valueStart));
}

// A CR or LF would end the header line early and send the rest as further lines, and a ':' would
// end the name too soon. An empty value passes.
bool HttpClient::isSafeField(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of("\r\n:") != std::string::npos) {
        return false;
    }
    return value.find_first_of("\r\n") == std::string::npos;
}

HttpClient::Outcome HttpClient::perform(const Request& request, Receiver& receiver) {
    for (const auto& [name, value] : request.fields) {
        if (!isSafeField(name, value)) {
            return Outcome::Failed;
        }
    }
    // configure passes the URL as a C string, so a zero byte would silently shorten it to a
    // different address.
    if (request.url.find('\0') != std::string::npos) {
        return Outcome::Failed;
    }
    // Declared before handle so that it is destroyed after it: libcurl holds the address of
    // transfer while the easy handle exists.
    Transfer transfer;
    transfer.receiver = &receiver;
    EasyHandle handle;
    if (!configure(handle, request, transfer)) {
        return Outcome::Failed;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    if (curl_multi_add_handle(multi, handle.get()) != CURLM_OK) {
        return Outcome::Failed;
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                // The message belongs to libcurl and does not survive removal of the handle, so
                // the result is copied out now.
                result = message->data.result;
                done = true;
            }
        }
        if (done) {
            break;
        }
        // Asked after the check for completion, so a late refusal cannot turn a finished exchange
        // into a failed one.
        if (!receiver.keepWaiting()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Returns early on socket activity or wake, otherwise after POLL_STEP_MS.
        curl_multi_poll(multi, nullptr, 0, POLL_STEP_MS, nullptr);
    }
    // The normal end and the early breaks meet here, since the easy handle must leave the multi
    // handle before its owner cleans it up.
    curl_multi_remove_handle(multi, handle.get());
    return result == CURLE_OK && !transfer.aborted ? Outcome::Completed : Outcome::Failed;
}

void HttpClient::wake() {
    // A call that falls between two polls is not lost: libcurl makes the next poll return at once.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(caFileLock);
    caFile = path;
}

}  // namespace platform
