/*
 * Carries out HTTP requests for the Connector. A connection begins in STATE_SETUP, where method,
 * properties and output stream are chosen; the first getter that needs a reply goes through
 * requireResponse, which copies them into a platform request and performs it on the calling
 * thread. A Capture collects status line, fields and body, and the getters then read the strings
 * and arrays made from it. A failed attempt is torn down but stays in setup, so the next getter
 * tries again. A close() from another thread works through the atomics state, closing and
 * delivering, whose order of writes and reads matters throughout.
 */
#include "javax/microedition/io/HttpConnectionImpl.h"

#include <chrono>
#include <string>

#include "java/io/DataInputStream.h"
#include "java/io/DataOutputStream.h"
#include "java/io/IOException.h"
#include "java/lang/Exception.h"
#include "java/lang/Integer.h"
#include "java/lang/Long.h"
#include "java/lang/String.h"
#include "java/lang/Thread.h"
#include "java/util/Calendar.h"
#include "java/util/Enumeration.h"
#include "java/util/Hashtable.h"
#include "javax/microedition/io/Connector.h"
#include "javax/microedition/io/HttpInputStream.h"
#include "javax/microedition/io/HttpOutputStream.h"
#include "platform/HttpClient.h"

namespace javax::microedition::io {

using java::lang::String;

namespace {

// When set, this hook takes the place of openRealConnection for new connections.
std::atomic<HttpConnectionImpl::OpenHook> openHook{nullptr};
// Both limits are copied when a Capture is built, so a change counts from the next attempt and
// leaves a running one alone.
std::atomic<int64_t> inactivityLimitMillis{HttpConnectionImpl::DEFAULT_INACTIVITY_LIMIT_MS};
std::atomic<int64_t> bodyLimit{HttpConnectionImpl::DEFAULT_BODY_LIMIT};

// A steady clock, so that setting the system time neither cuts a wait short nor stretches it.
int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Texts go to the platform one byte per unit (the low byte), as String::val.
std::string bytesOf(const JavaPtr<String>& text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    out.reserve(static_cast<size_t>(text->length()));
    for (int32_t i = 0; i < text->length(); ++i) {
        // A unit above 0xFF loses its high byte: 0x0141 is sent as 0x41.
        out.push_back(static_cast<char>(text->charAt(i) & 0xFF));
    }
    return out;
}

// Texts from the platform: one unit per byte.
JavaPtr<String> textOf(const std::string& bytes) {
    std::vector<unsigned short> units(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The cast to unsigned char stops sign extension: byte 0xE9 becomes unit 0x00E9, not
        // 0xFFE9.
        units[i] = static_cast<unsigned char>(bytes[i]);
    }
    return JavaPtr<String>(new String(units.data(), static_cast<int32_t>(units.size())));
}

JavaPtr<String> literal(const char* text) {
    return JavaPtr<String>(new String(text));
}

JavaPtr<JArray<JavaPtr<String>>> textArray(const std::vector<std::string>& texts) {
    JavaPtr<JArray<JavaPtr<String>>> array(
        new JArray<JavaPtr<String>>(static_cast<int32_t>(texts.size())));
    for (size_t i = 0; i < texts.size(); ++i) {
        (*array)[static_cast<int32_t>(i)] = textOf(texts[i]);
    }
    return array;
}

// What parseInt throws for malformed text is not caught here and passes to the caller.
int32_t parseIntOf(const std::string& text) {
    return java::lang::Integer::parseInt(textOf(text));
}

// Gives null, not an exception, for a null URL or one that contains neither scheme in lower case.
JavaPtr<Connection> openRealConnection(const JavaPtr<String>& url, int32_t, bool) {
    if (url == nullptr ||
        (url->indexOf(literal("http://")) < 0 && url->indexOf(literal("https://")) < 0)) {
        return nullptr;
    }
    return JavaPtr<Connection>(jnew<HttpConnectionImpl>(url));
}

}  // namespace

// Receives one attempt's reply on the caller's thread, inside the transfer.
// Every entry sets delivering before it tests closing (the handshake with
// closeConnection on another thread).
class HttpConnectionImpl::Capture : public platform::HttpClient::Receiver {
  public:
    Capture(HttpConnectionImpl& owner, JavaPtr<HttpInputStream> stream)
        : owner_(owner),
          stream_(std::move(stream)),
          limit_(bodyLimit.load()),
          inactivity_(inactivityLimitMillis.load()) {}

    // Forgets the status line and fields gathered so far, so that those of two replies do not mix.
    void restart() override {
        Delivery delivery(owner_);
        if (delivery.open()) {
            statusLine_.reset();
            keys_.clear();
            values_.clear();
        }
    }
    void statusLine(const std::string& line) override {
        Delivery delivery(owner_);
        if (delivery.open()) {
            statusLine_ = line;
        }
    }
    void field(const std::string& name, const std::string& value) override {
        Delivery delivery(owner_);
        if (delivery.open()) {
            keys_.push_back(name);
            values_.push_back(value);
        }
    }
    bool body(const unsigned char* bytes, size_t n) override {
        Delivery delivery(owner_);
        if (!delivery.open()) {
            return false;
        }
        // Compared by subtraction, so a large n cannot overflow a sum. With a limit of 1000 and
        // 900 bytes stored, a block of 100 still fits and one of 101 is refused.
        if (static_cast<int64_t>(n) > limit_ - stream_->count) {
            return false;  // beyond the body limit: the attempt fails
        }
        stream_->write(reinterpret_cast<const signed char*>(bytes), static_cast<int32_t>(n));
        return true;
    }
    // Enters no Delivery, so a transfer that is merely waiting does not hold up closeConnection.
    // With the last activity at 5000 and a limit of 30000 it answers true up to 34999 and false
    // from 35000 on.
    bool keepWaiting() override {
        return owner_.state.load() != STATE_CLOSED && !owner_.closing.load() &&
               steadyMillis() < owner_.lastActivity.load() + inactivity_;
    }

    const std::optional<std::string>& status() const { return statusLine_; }
    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& values() const { return values_; }

  private:
    // delivering is set for the whole entry; open() is false once closing.
    class Delivery {
      public:
        // The order is the handshake: this side sets delivering and then reads closing, while
        // closeConnection sets closing and then reads delivering. Whichever way the two threads
        // interleave, at least one sees the other's flag, so either the entry does nothing or the
        // closer waits for it. Swapping the first two lines would let both miss each other.
        explicit Delivery(HttpConnectionImpl& owner) : owner_(owner) {
            owner_.delivering.store(true);
            open_ = !owner_.closing.load();
            owner_.lastActivity.store(steadyMillis());
        }
        // Cleared in the destructor so that early returns also let a waiting closeConnection go
        // on.
        ~Delivery() { owner_.delivering.store(false); }
        bool open() const { return open_; }

      private:
        HttpConnectionImpl& owner_;
        bool open_ = false;
    };

    HttpConnectionImpl& owner_;
    JavaPtr<HttpInputStream> stream_;
    int64_t limit_;
    int64_t inactivity_;
    std::optional<std::string> statusLine_;
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
};

JavaPtr<Connection> HttpConnectionImpl::openConnection(const JavaPtr<String>& url, int32_t mode,
                                                       bool timeouts) {
    // Loaded once into a local, so a hook changed by another thread cannot differ between the test
    // and the call.
    OpenHook hook = openHook.load(std::memory_order_acquire);
    return hook == nullptr ? openRealConnection(url, mode, timeouts) : hook(url, mode, timeouts);
}

void HttpConnectionImpl::install() {
    Connector::setNetworkOpener(&HttpConnectionImpl::openConnection);
}

// Returns the hook that was in place, so that the caller can put it back later.
HttpConnectionImpl::OpenHook HttpConnectionImpl::setOpenHook(OpenHook hook) {
    return openHook.exchange(hook, std::memory_order_acq_rel);
}

void HttpConnectionImpl::setInactivityLimitMillis(int64_t ms) {
    inactivityLimitMillis.store(ms);
}

void HttpConnectionImpl::setBodyLimit(int64_t bytes) {
    bodyLimit.store(bytes);
}

HttpConnectionImpl::HttpConnectionImpl() = default;

// Sets the defaults of a new request and then splits the URL. The header arrays start empty, not
// null, because findHeader and the indexed getters read their length without a null test. parseUrl
// comes after the assignment of url, which it reads.
HttpConnectionImpl* HttpConnectionImpl::VELMinvokeconstructor(const JavaPtr<String>& urlText) {
    Object::VELMinvokeconstructor();
    requestMethod = HttpConnection::GET();
    url = urlText;
    requestProperties = jnew<java::util::Hashtable>();
    headerKeys = JavaPtr<JArray<StringRef>>(new JArray<StringRef>(0));
    headerValues = JavaPtr<JArray<StringRef>>(new JArray<StringRef>(0));
    transfer = std::make_unique<platform::HttpClient>();
    parseUrl();
    return this;
}

// The output stream was given this object's pointer, so it has to be unbound before the object
// goes.
HttpConnectionImpl::~HttpConnectionImpl() {
    close();
}

void* HttpConnectionImpl::castAsTypeID(int32_t id) {
    // With several base classes a base may lie at another address than the object, so each
    // identifier needs its own static_cast before the pointer turns into void*. Returning this for
    // all of them would hand out wrong pointers.
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == HttpsConnection::getClassTypeID()) {
        return static_cast<HttpsConnection*>(this);
    }
    if (id == HttpConnection::getClassTypeID()) {
        return static_cast<HttpConnection*>(this);
    }
    if (id == ContentConnection::getClassTypeID()) {
        return static_cast<ContentConnection*>(this);
    }
    if (id == StreamConnection::getClassTypeID()) {
        return static_cast<StreamConnection*>(this);
    }
    if (id == InputConnection::getClassTypeID()) {
        return static_cast<InputConnection*>(this);
    }
    if (id == OutputConnection::getClassTypeID()) {
        return static_cast<OutputConnection*>(this);
    }
    if (id == Connection::getClassTypeID()) {
        return static_cast<Connection*>(this);
    }
    return Object::castAsTypeID(id);
}

// protocol://[user[:password]@]host[:port][/path][;parameters][?query][#ref]
void HttpConnectionImpl::parseUrl() {
    std::string text = bytesOf(url);
    size_t colon = text.find(':');
    std::string scheme = colon == std::string::npos ? text : text.substr(0, colon);
    protocol = textOf(scheme);
    // Skips the colon and the two slashes. Text without a colon counts wholly as scheme and leaves
    // an empty host, which initiateConnection refuses.
    size_t restStart = colon == std::string::npos ? text.size() : colon + 3;
    std::string rest = restStart >= text.size() ? std::string() : text.substr(restStart);

    // The authority ends at the first '/', '?' or '#'; only '/' is dropped.
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, authorityEnd);
    std::string path;
    if (authorityEnd != std::string::npos) {
        // A '?' or '#' is kept because the searches further down still need it to find the query
        // or the reference.
        path = rest.substr(rest[authorityEnd] == '/' ? authorityEnd + 1 : authorityEnd);
    }
    // Credentials go before the port is looked for, otherwise their colon would be taken for the
    // port's. They are split at their first colon, so "joe:a:b" gives user "joe" and password
    // "a:b".
    size_t at = authority.find('@');
    if (at != std::string::npos) {
        std::string credentials = authority.substr(0, at);
        authority = authority.substr(at + 1);
        size_t split = credentials.find(':');
        if (split != std::string::npos) {
            password = textOf(credentials.substr(split + 1));
            credentials = credentials.substr(0, split);
        }
        user = textOf(credentials);
    }
    size_t portColon = authority.find(':');
    if (portColon != std::string::npos) {
        port = parseIntOf(authority.substr(portColon + 1));
        authority = authority.substr(0, portColon);
    } else {
        // A scheme of four characters, as http has, gets 80 and one of another length 443.
        port = scheme.size() == 4 ? 80 : 443;
    }
    host = textOf(authority);

    // From here each step cuts its part off the end of path, so the order matters.
    // "a/b.txt;v=1?q=2#top" first yields ref "top", then query "q=2", then parameters "v=1", and
    // what is left splits into directory "a" and file "b.txt".
    size_t hash = path.rfind('#');
    if (hash != std::string::npos) {
        ref = textOf(path.substr(hash + 1));
        path = path.substr(0, hash);
    }
    size_t question = path.find('?');
    if (question != std::string::npos) {
        query = textOf(path.substr(question + 1));
        path = path.substr(0, question);
    }
    size_t semicolon = path.rfind(';');
    if (semicolon != std::string::npos) {
        parameters = textOf(path.substr(semicolon + 1));
        path = path.substr(0, semicolon);
    }
    // Without a path, directory and file are not assigned.
    if (path.empty()) {
        return;
    }
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = textOf(std::string());
        file = textOf(path);  // a path of one segment names a file
    } else {
        directory = textOf(path.substr(0, slash));
        file = textOf(path.substr(slash + 1));
    }
}

// The gate before each use of the reply. In setup it performs the request and returns only once
// the connection is connected; a failed attempt or a closed connection ends in an IOException. As
// failure leaves the state in setup, the next call makes a fresh attempt.
void HttpConnectionImpl::requireResponse() {
    if (state.load() == STATE_SETUP) {
        initiateConnectionStart();
    }
    if (state.load() != STATE_CONNECTED) {
        throw java::io::IOException();
    }
}

// Makes one attempt and settles the state. Tear-down after a failure leaves closing set, which the
// next initiateConnection clears. requestBody is not emptied, so a retry without a new output
// stream sends the body stored last.
void HttpConnectionImpl::initiateConnectionStart() {
    bool succeeded = initiateConnection();
    if (!succeeded) {
        // The failed attempt's tear-down; the state stays for a retry.
        closeConnection();
        dropStreams();
    }
    // A close() from another thread during the attempt wins: its state stays.
    int32_t expected = STATE_SETUP;
    // Moves on only from setup. If close() has stored STATE_CLOSED meanwhile, the exchange fails
    // and the connection stays closed even though the reply arrived.
    state.compare_exchange_strong(expected, succeeded ? STATE_CONNECTED : STATE_SETUP);
}

bool HttpConnectionImpl::initiateConnection() {
    // Cleared before state is read below. close() stores STATE_CLOSED first and closing second, so
    // if this line wipes out its flag, the state test still sees the closed state and stops the
    // attempt.
    closing.store(false);
    finished.store(false);
    platform::HttpClient::Request request;
    JavaPtr<HttpInputStream> stream = jnew<HttpInputStream>();
    {
        std::lock_guard<std::mutex> guard(fieldsLock);
        if (state.load() != STATE_SETUP) {
            return false;
        }
        inputStream = stream;
        resetResponse();
        request.method = bytesOf(requestMethod);
        request.url = bytesOf(url);
        // The two enumerations are stepped together to pair names with values, which relies on
        // both walking the table in the same order.
        JavaPtr<java::util::Enumeration> names = requestProperties->keys();
        JavaPtr<java::util::Enumeration> values = requestProperties->elements();
        while (names->hasMoreElements()) {
            JavaPtr<String> name(names->nextElement());
            JavaPtr<String> value(values->nextElement());
            request.fields.emplace_back(bytesOf(name), bytesOf(value));
        }
        // Set before the flush because sendData refuses bytes while it is false. For the same
        // reason the body is copied into the request only after the flush.
        requestExists.store(true);
        if (outputStream != nullptr) {
            outputStream->flush();
        }
        request.body = requestBody;
    }
    // A URL the parse could not make sense of never reaches the network.
    if (host == nullptr || host->length() == 0 || port <= 0 || port > 65535 ||
        request.url.find_first_of(" \t\r\n") != std::string::npos) {
        return false;
    }
    Capture capture(*this, stream);
    // Starts the inactivity window now; otherwise the first keepWaiting would measure from an
    // earlier attempt, or from no attempt at all.
    lastActivity.store(steadyMillis());
    platform::HttpClient::Outcome outcome = transfer->perform(request, capture);
    // closing is tested once more because a close() may arrive just as the transfer completes; its
    // reply is then not published.
    if (outcome != platform::HttpClient::Outcome::Completed || closing.load()) {
        return false;
    }
    finished.store(true);
    // Without a status line in the reply, statusLine stays null from resetResponse, and
    // getResponseCode gives 0.
    if (capture.status()) {
        statusLine = textOf(*capture.status());
    }
    headerKeys = textArray(capture.keys());
    headerValues = textArray(capture.values());
    return true;
}

// Run before each attempt, so that fields of an earlier reply cannot be read as those of a new
// one.
void HttpConnectionImpl::resetResponse() {
    statusLine = nullptr;
    headerKeys = JavaPtr<JArray<StringRef>>(new JArray<StringRef>(0));
    headerValues = JavaPtr<JArray<StringRef>>(new JArray<StringRef>(0));
}

// Stops a running transfer and waits until no Capture entry is at work. wake() follows the store,
// so keepWaiting already answers false when it is asked again. Once the loop ends, a later
// Delivery finds closing set and leaves the stream alone. Must not be called from inside a Capture
// entry: it would wait for its own caller.
void HttpConnectionImpl::closeConnection() {
    closing.store(true);
    if (transfer != nullptr) {
        transfer->wake();
    }
    while (delivering.load()) {
        java::lang::Thread::yield();
    }
    requestExists.store(false);
}

void HttpConnectionImpl::dropStreams() {
    JavaPtr<HttpOutputStream> output;
    JavaPtr<HttpInputStream> input;
    {
        // The pointers are moved out under the lock, but the streams are closed after it is
        // released: fieldsLock is not recursive, and foreign code should not run while it is held.
        // A second call finds null pointers and does nothing.
        std::lock_guard<std::mutex> guard(fieldsLock);
        output = std::move(outputStream);
        input = std::move(inputStream);
        outputStream = nullptr;
        inputStream = nullptr;
    }
    if (output != nullptr) {
        // Unbinding first means that close() acts on a stream already detached from this
        // connection.
        output->unbind();
        output->close();
    }
    if (input != nullptr) {
        input->close();
    }
}

void HttpConnectionImpl::close() {
    // Stored before closeConnection sets closing, the order initiateConnection depends on. The
    // state changes elsewhere start from STATE_SETUP, so a closed connection stays closed. Calling
    // close() again is harmless.
    state.store(STATE_CLOSED);
    closeConnection();
    dropStreams();
}

// Only the newest stream stays bound to the request; one opened earlier is unbound, outside the
// lock. No request is sent here: that waits for the first use of the reply.
JavaPtr<java::io::OutputStream> HttpConnectionImpl::openOutputStream() {
    JavaPtr<HttpOutputStream> stream = jnew<HttpOutputStream>(this);
    JavaPtr<HttpOutputStream> previous;
    {
        std::lock_guard<std::mutex> guard(fieldsLock);
        previous = outputStream;
        outputStream = stream;
    }
    if (previous != nullptr) {
        previous->unbind();
    }
    return JavaPtr<java::io::OutputStream>(stream);
}

JavaPtr<java::io::DataOutputStream> HttpConnectionImpl::openDataOutputStream() {
    return jnew<java::io::DataOutputStream>(openOutputStream());
}

// Blocks until the transfer has finished, so the body is complete in the stream when it is
// returned. Repeated calls give the same stream and so share its read position.
JavaPtr<java::io::InputStream> HttpConnectionImpl::openInputStream() {
    requireResponse();
    return JavaPtr<java::io::InputStream>(inputStream);
}

JavaPtr<java::io::DataInputStream> HttpConnectionImpl::openDataInputStream() {
    return jnew<java::io::DataInputStream>(openInputStream());
}

// Replaces the body instead of adding to it, so the caller has to pass all bytes at once; null or
// an empty array makes an empty body. It takes no lock because initiateConnection flushes the
// output stream while holding fieldsLock, and a second lock on the same thread would hang.
bool HttpConnectionImpl::sendData(const JavaPtr<JArray<signed char>>& bytes) {
    if (!requestExists.load()) {
        return false;
    }
    requestBody.clear();
    if (bytes != nullptr && bytes->length > 0) {
        const auto* first = reinterpret_cast<const unsigned char*>(bytes->data);
        requestBody.assign(first, first + bytes->length);
    }
    return true;
}

// Feeds a reply already in memory through the same Capture as a transfer, so limits and parsing
// agree. The connection becomes connected unless the body is refused, in which case it stays in
// setup.
void HttpConnectionImpl::acceptReply(const unsigned char* header, size_t headerSize,
                                     const unsigned char* body, size_t bodySize) {
    JavaPtr<HttpInputStream> stream = jnew<HttpInputStream>();
    {
        std::lock_guard<std::mutex> guard(fieldsLock);
        inputStream = stream;
        resetResponse();
    }
    // Without this a tear-down before would leave closing set, and the Capture would ignore all
    // that it is given.
    closing.store(false);
    Capture capture(*this, stream);
    bool atHeaderStart = true;
    size_t lineStart = 0;
    for (size_t i = 0; i <= headerSize; ++i) {
        if (i == headerSize || header[i] == '\n') {
            // Blank lines within the header are passed on, but not the empty rest after a final
            // newline. For "A\nB\n" the lines are "A" and "B", and at i = 4 both tests fail. A
            // last line without a newline is still delivered.
            if (i > lineStart || i < headerSize) {
                platform::HttpClient::headerLine(atHeaderStart,
                                                 reinterpret_cast<const char*>(header) + lineStart,
                                                 i - lineStart, capture);
            }
            lineStart = i + 1;
        }
    }
    bool bodyTaken = bodySize == 0 || capture.body(body, bodySize);
    if (capture.status()) {
        statusLine = textOf(*capture.status());
    }
    headerKeys = textArray(capture.keys());
    headerValues = textArray(capture.values());
    int32_t expected = STATE_SETUP;
    state.compare_exchange_strong(expected, bodyTaken ? STATE_CONNECTED : STATE_SETUP);
}

HttpConnection::StringRef HttpConnectionImpl::getURL() {
    return url;
}
HttpConnection::StringRef HttpConnectionImpl::getProtocol() {
    return protocol;
}
HttpConnection::StringRef HttpConnectionImpl::getHost() {
    return host;
}
int32_t HttpConnectionImpl::getPort() {
    return port;
}
HttpConnection::StringRef HttpConnectionImpl::getFile() {
    return file;
}
HttpConnection::StringRef HttpConnectionImpl::getQuery() {
    return query;
}
HttpConnection::StringRef HttpConnectionImpl::getRef() {
    return ref;
}
HttpConnection::StringRef HttpConnectionImpl::getRequestMethod() {
    return requestMethod;
}
HttpConnection::StringRef HttpConnectionImpl::getRequestProperty(StringArg key) {
    if (key == nullptr) {
        return nullptr;
    }
    return JavaPtr<String>(requestProperties->get(JavaPtr<java::lang::Object>(key)));
}
JavaPtr<java::lang::Object> HttpConnectionImpl::getSecurityInfo() {
    return securityInfo;
}

void HttpConnectionImpl::setRequestMethod(StringArg method) {
    // Also possible after a failed attempt, since the state is then still setup.
    if (state.load() != STATE_SETUP || method == nullptr) {
        throw java::io::IOException();
    }
    std::string name = bytesOf(method);
    // Case counts here: "get" is refused.
    if (name != "GET" && name != "POST" && name != "HEAD") {
        throw java::io::IOException();
    }
    requestMethod = method;
}

void HttpConnectionImpl::setRequestProperty(StringArg key, StringArg value) {
    // Once a reply is in or the connection is closed, a property could no longer reach the
    // request, so this throws.
    if (state.load() != STATE_SETUP) {
        throw java::io::IOException();
    }
    requestProperties->put(JavaPtr<java::lang::Object>(key), JavaPtr<java::lang::Object>(value));
}

int32_t HttpConnectionImpl::getResponseCode() {
    requireResponse();
    if (statusLine == nullptr) {
        return 0;
    }
    // The code runs from the first blank to the next one, or to the end of a
    // line without a reason phrase ("HTTP/1.1 200").
    std::string line = bytesOf(statusLine);
    size_t blank = line.find(' ');
    std::string afterVersion = blank == std::string::npos ? line : line.substr(blank + 1);
    // For "HTTP/1.1 404 Not Found" afterVersion is "404 Not Found", and the cut at its blank
    // leaves "404". If no blank follows, find gives npos and the whole rest is parsed.
    return parseIntOf(afterVersion.substr(0, afterVersion.find(' ')));
}

HttpConnection::StringRef HttpConnectionImpl::getResponseMessage() {
    requireResponse();
    if (statusLine == nullptr) {
        return nullptr;
    }
    std::string line = bytesOf(statusLine);
    size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        return textOf(std::string());
    }
    std::string afterVersion = line.substr(blank + 1);
    size_t second = afterVersion.find(' ');
    // What follows the second blank, later blanks included: "Not Found" for a 404 line. A line
    // without a phrase gives an empty string; null is kept for a reply without a status line.
    return textOf(second == std::string::npos ? std::string() : afterVersion.substr(second + 1));
}

// Returns the index of the first field with that name, whatever its case, or -1. Of repeated
// fields only the first is found by name; the others are reached by number. Callers run
// requireResponse first, as this only looks at the arrays.
int32_t HttpConnectionImpl::findHeader(StringArg name) {
    for (int32_t i = 0; i < headerValues->length && i < headerKeys->length; ++i) {
        StringRef key = (*headerKeys)[i];
        if (key != nullptr && key->equalsIgnoreCase(name)) {
            return i;
        }
    }
    return -1;
}

HttpConnection::StringRef HttpConnectionImpl::getHeaderField(StringArg name) {
    requireResponse();
    int32_t index = findHeader(name);
    return index < 0 ? nullptr : (*headerValues)[index];
}

HttpConnection::StringRef HttpConnectionImpl::getHeaderField(int32_t n) {
    requireResponse();
    // Numbers start at 0 and follow the order of arrival. One past the end gives null, so a caller
    // can count upwards until then.
    return n >= 0 && n < headerValues->length ? (*headerValues)[n] : nullptr;
}

HttpConnection::StringRef HttpConnectionImpl::getHeaderFieldKey(int32_t n) {
    requireResponse();
    return n >= 0 && n < headerKeys->length ? (*headerKeys)[n] : nullptr;
}

int32_t HttpConnectionImpl::getHeaderFieldInt(StringArg name, int32_t def) {
    // Outside the try block, so that a failed request reaches the caller as an exception and is
    // not mistaken for a missing field.
    requireResponse();
    int32_t index = findHeader(name);
    if (index < 0) {
        return def;
    }
    try {
        int32_t value = java::lang::Integer::parseInt((*headerValues)[index]);
        // A field that really holds -1 counts as absent: with def = 5 the result is 5.
        return value == -1 ? def : value;
    } catch (const java::lang::Exception&) {
        return def;
    }
}

HttpConnection::StringRef HttpConnectionImpl::getEncoding() {
    return getHeaderField(literal("content-encoding"));
}

HttpConnection::StringRef HttpConnectionImpl::getType() {
    return getHeaderField(literal("content-type"));
}

// -1 stands for an unknown length, be the field missing or not a number. Parsing as 64 bits admits
// lengths above 2147483647.
int64_t HttpConnectionImpl::getLength() {
    requireResponse();
    int32_t index = findHeader(literal("content-length"));
    if (index < 0) {
        return -1;
    }
    try {
        return java::lang::Long::parseLong((*headerValues)[index], 10);
    } catch (const java::lang::Exception&) {
        return -1;
    }
}

// Here and in the next two getters 0 stands for a missing field.
int64_t HttpConnectionImpl::getDate() {
    return getHeaderFieldDate(literal("date"), 0);
}

int64_t HttpConnectionImpl::getExpiration() {
    return getHeaderFieldDate(literal("expires"), 0);
}

int64_t HttpConnectionImpl::getLastModified() {
    return getHeaderFieldDate(literal("last-modified"), 0);
}

namespace {

constexpr const char* MONTH_NAMES[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Counts from 0 for January, as Calendar's month field does, and gives -1 for an unknown name.
int32_t monthIndex(const std::string& name) {
    for (int32_t i = 0; i < 12; ++i) {
        if (textOf(name)->equalsIgnoreCase(literal(MONTH_NAMES[i]))) {
            return i;
        }
    }
    return -1;
}

// Two-digit years: 0 to 69 are 2000 to 2069, 70 to 99 are 1970 to 1999.
int32_t widenYear(int32_t year) {
    // A year written in full, such as 1994, passes unchanged, so both separators can share this
    // step; 94 becomes 1994 and 5 becomes 2005.
    if (year < 0 || year > 99) {
        return year;
    }
    return year < 70 ? 2000 + year : 1900 + year;
}

// What the readers below pull out of a date. The time stays text, split at its colons later by
// getHeaderFieldDate.
struct DateParts {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    std::string time;
};

// Day, month and year joined by sep, then a blank and the time: "06 Nov 1994
// 08:49:37" (sep ' ') or "06-Nov-94 08:49:37" (sep '-'); the weekday and the
// zone are already gone.
bool readDayMonthYear(const std::string& s, char sep, DateParts& parts, int32_t& monthText) {
    // In "06 Nov 1994 08:49:37" the ends fall at 2, 6 and 11, in "06-Nov-94 08:49:37" at 2, 6 and
    // 9. The results are written only after all three are found.
    size_t dayEnd = s.find(sep);
    if (dayEnd == std::string::npos) {
        return false;
    }
    size_t monthEnd = s.find(sep, dayEnd + 1);
    if (monthEnd == std::string::npos) {
        return false;
    }
    size_t yearEnd = s.find(' ', monthEnd + 1);
    if (yearEnd == std::string::npos) {
        return false;
    }
    parts.day = parseIntOf(s.substr(0, dayEnd));
    // An unknown month yields -1 while the function still returns true, so the caller has to test
    // both.
    monthText = monthIndex(s.substr(dayEnd + 1, monthEnd - dayEnd - 1));
    parts.year = widenYear(parseIntOf(s.substr(monthEnd + 1, yearEnd - monthEnd - 1)));
    parts.time = s.substr(yearEnd + 1);
    return true;
}

bool readFormA(const std::string& s, DateParts& parts, int32_t& monthText) {
    return readDayMonthYear(s, ' ', parts, monthText);
}

bool readFormB(const std::string& s, DateParts& parts, int32_t& monthText) {
    return readDayMonthYear(s, '-', parts, monthText);
}

// "Nov  6 08:49:37 1994": a one-digit day follows two blanks.
bool readFormC(const std::string& s, DateParts& parts, int32_t& monthText) {
    // In the example monthEnd is 3, dayStart 5, dayEnd 6 and yearStart 15, so the time is the 8
    // characters from 7 on. Searching for the first non-blank makes one blank or two before the
    // day equally good.
    size_t monthEnd = s.find(' ');
    if (monthEnd == std::string::npos) {
        return false;
    }
    size_t dayStart = s.find_first_not_of(' ', monthEnd);
    if (dayStart == std::string::npos) {
        return false;
    }
    size_t dayEnd = s.find(' ', dayStart);
    size_t yearStart = s.rfind(' ');
    // The time lies between the day and the year; without it a part is missing.
    if (dayEnd == std::string::npos || yearStart <= dayEnd) {
        return false;
    }
    monthText = monthIndex(s.substr(0, monthEnd));
    parts.day = parseIntOf(s.substr(dayStart, dayEnd - dayStart));
    parts.year = parseIntOf(s.substr(yearStart + 1));
    parts.time = s.substr(dayEnd + 1, yearStart - dayEnd - 1);
    return true;
}

}  // namespace

// Recognises the form, strips zone and weekday, and lets one of the three readers split the rest.
// A missing field, an unknown month or a missing part gives def.
int64_t HttpConnectionImpl::getHeaderFieldDate(StringArg name, int64_t def) {
    requireResponse();
    int32_t index = findHeader(name);
    if (index < 0 || (*headerValues)[index] == nullptr) {
        return def;
    }
    std::string s = bytesOf((*headerValues)[index]);
    enum class Form { A, B, C } form = Form::C;
    if (s.find(" GMT") != std::string::npos) {
        // The first blank tells the forms apart: after "Sun," it is at 4, after "Sunday," at 7.
        // Without " GMT" the date is taken as the third form, which names no zone.
        form = s.find(' ') == 4 ? Form::A : Form::B;
        // Drops the last four characters, the blank and "GMT", so that the time ends the text.
        s.resize(s.size() >= 4 ? s.size() - 4 : 0);
    }
    size_t weekdayEnd = s.find(' ');
    if (weekdayEnd == std::string::npos) {
        return def;
    }
    s = s.substr(weekdayEnd + 1);
    DateParts parts;
    int32_t month = -1;
    bool read = form == Form::A   ? readFormA(s, parts, month)
                : form == Form::B ? readFormB(s, parts, month)
                                  : readFormC(s, parts, month);
    if (!read || month < 0) {
        return def;
    }
    // Both colons are required, so a time without seconds gives def.
    size_t hourEnd = parts.time.find(':');
    if (hourEnd == std::string::npos) {
        return def;
    }
    size_t minuteEnd = parts.time.find(':', hourEnd + 1);
    if (minuteEnd == std::string::npos) {
        return def;
    }
    int32_t hour = parseIntOf(parts.time.substr(0, hourEnd));
    int32_t minute = parseIntOf(parts.time.substr(hourEnd + 1, minuteEnd - hourEnd - 1));
    int32_t second = parseIntOf(parts.time.substr(minuteEnd + 1));
    JavaPtr<java::util::Calendar> calendar = java::util::Calendar::getInstance();
    // The first arguments are java.util.Calendar's field numbers: 1 year, 2 month, 5 day of the
    // month, 11 hour of the day, 12 minute, 13 second. The month goes in as it is, since both
    // sides count from 0.
    calendar->set(1, parts.year);
    calendar->set(2, month);
    calendar->set(5, parts.day);
    calendar->set(11, hour);
    calendar->set(12, minute);
    calendar->set(13, second);
    return calendar->getTimeInMillis();
}

}  // namespace javax::microedition::io
