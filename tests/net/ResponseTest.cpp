// Requests to a scripted server on 127.0.0.1 and what the connection answers
// of the reply: status, fields, body; what goes out: method, fields, body.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "java/io/DataOutputStream.h"
#include "java/io/IOException.h"
#include "java/io/OutputStream.h"
#include "java/lang/NumberFormatException.h"
#include "javax/microedition/io/HttpOutputStream.h"

namespace {

using namespace httptest;
using javax::microedition::io::HttpOutputStream;

// Records every request the server reads, answering each with `answer`.
struct RecordingServer {
    explicit RecordingServer(std::string reply)
        : answer(std::move(reply)), server([this](loopback::Stream& stream) {
              loopback::Request request = loopback::readRequest(stream);
              {
                  // The request is stored before the reply is written, so a client that has its
                  // response finds its own request in last(). The inner block frees the lock
                  // before the write, which may take a while.
                  std::lock_guard<std::mutex> guard(lock);
                  requests.push_back(request);
              }
              stream.write(answer);
          }) {}
    // Returns a copy, so the caller can go on using it unlocked while the server thread appends.
    // Before the first request it is an empty Request, whose line() and body are "".
    loopback::Request last() {
        std::lock_guard<std::mutex> guard(lock);
        return requests.empty() ? loopback::Request{} : requests.back();
    }
    std::string answer;
    std::mutex lock;
    std::vector<loopback::Request> requests;
    // Must stay the last member: its constructor starts the thread whose handler uses answer, lock
    // and requests through `this`. Members are built in this order and destroyed in reverse, so
    // the thread finds them ready and is joined before they go.
    loopback::Server server;
};

// Copies the text byte for byte into a new Java byte array, with no terminator: "ABCD" gives
// length 4, "" an array of length 0. Values above 127 become negative, as Java bytes are signed.
JavaPtr<JArray<signed char>> bytesOf(const std::string& text) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(static_cast<int32_t>(text.size())));
    for (size_t i = 0; i < text.size(); ++i) {
        (*array)[static_cast<int32_t>(i)] = static_cast<signed char>(text[i]);
    }
    return array;
}

TEST(Response, StatusLines) {
    struct Case {
        const char* raw;
        int32_t code;
        const char* message;
    };
    // The second case has no reason phrase and expects "", not null. The last sends an interim 100
    // reply before the real one: code and message must come from the 404 that follows.
    const Case cases[] = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 404, "Not Found"},
        {"HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", 200, ""},
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", 500,
         "Internal Server Error"},
        {"HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\nHTTP/1.1 404 Not Found\r\n"
         "Content-Length: 0\r\n\r\n",
         404, "Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        loopback::Server server(always(c.raw));
        JavaPtr<HttpConnectionImpl> connection = openHttp(server.url());
        EXPECT_EQ(connection->getResponseCode(), c.code);
        EXPECT_EQ(text(connection->getResponseMessage()), c.message);
        // Only the 100 reply carries X-Early, so finding it would mean that the fields of an
        // interim reply leak into those of the final one. In the other cases it is simply absent.
        EXPECT_TRUE(connection->getHeaderField(jstr("X-Early")) == nullptr);
    }
}

TEST(Response, NoHeaderReceivedGivesZeroAndNull) {
    JavaPtr<HttpConnectionImpl> connection = openHttp("http://h/");
    // The reply is handed over directly, so no server is needed and the host "h" is never
    // contacted. A null head of length 0 is a reply without any header: the message is null here,
    // while the bare status line below gives "".
    connection->acceptReply(nullptr, 0, nullptr, 0);
    EXPECT_EQ(connection->getResponseCode(), 0);
    EXPECT_TRUE(connection->getResponseMessage() == nullptr);
    EXPECT_TRUE(connection->getHeaderField(0) == nullptr);
    JavaPtr<HttpConnectionImpl> bare = openHttp("http://h/");
    // Lines of a head passed this way end in "\n" alone. This status line stops after the version,
    // so there is neither a code nor a message to read.
    std::string head = "HTTP/1.1\n";
    bare->acceptReply(reinterpret_cast<const unsigned char*>(head.data()), head.size(), nullptr, 0);
    EXPECT_EQ(bare->getResponseCode(), 0) << "no code: parseInt reads no digit";
    EXPECT_EQ(text(bare->getResponseMessage()), "");
}

TEST(Response, FieldsInOrderFoundInAnyCase) {
    loopback::Server server(always(loopback::reply(
        "200 OK",
        "X-Mixed-Case: one\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nContent-Type: text/plain\r\n"
        "X-Int: 42\r\nX-Minus: -1\r\nX-Huge: 99999999999\r\nX-Text: 12abc\r\n",
        "hello")));
    JavaPtr<HttpConnectionImpl> connection = openHttp(server.url("/a"));
    EXPECT_EQ(text(connection->getHeaderField(jstr("x-MIXED-case"))), "one");
    // Set-Cookie was sent twice: the lookup by name gives the first, "a=1". The second can only be
    // had by its index, 2, as checked below. Index 0 is the first field, not the status line.
    EXPECT_EQ(text(connection->getHeaderField(jstr("set-cookie"))), "a=1");
    EXPECT_EQ(text(connection->getHeaderFieldKey(0)), "X-Mixed-Case");
    EXPECT_EQ(text(connection->getHeaderFieldKey(1)), "Set-Cookie");
    EXPECT_EQ(text(connection->getHeaderField(2)), "b=2");
    EXPECT_TRUE(connection->getHeaderField(-1) == nullptr);
    int32_t count = 0;
    // A null key marks the end of the fields, so callers can count them this way without knowing
    // the number beforehand.
    while (connection->getHeaderFieldKey(count) != nullptr) {
        ++count;
    }
    // Eight fields are listed above, both Set-Cookie lines counted; loopback::reply adds
    // Content-Length and Connection, which makes 10. The valid indexes are thus 0 to 9, and 10
    // gives null just as -1 does.
    EXPECT_EQ(count, 10);
    EXPECT_TRUE(connection->getHeaderField(count) == nullptr);
    EXPECT_TRUE(connection->getHeaderField(jstr("absent")) == nullptr);
    EXPECT_EQ(connection->getHeaderFieldInt(jstr("x-int"), 7), 42);
    // The default, 7, comes back for a negative value, for one beyond the int range (99999999999
    // is more than 2147483647) and for an absent field. Trailing text does no harm: "12abc" is
    // read as 12.
    EXPECT_EQ(connection->getHeaderFieldInt(jstr("x-minus"), 7), 7);
    EXPECT_EQ(connection->getHeaderFieldInt(jstr("x-huge"), 7), 7);
    EXPECT_EQ(connection->getHeaderFieldInt(jstr("x-text"), 7), 12);
    EXPECT_EQ(connection->getHeaderFieldInt(jstr("absent"), 7), 7);
    EXPECT_EQ(text(connection->getType()), "text/plain");
    EXPECT_TRUE(connection->getEncoding() == nullptr);
    EXPECT_EQ(connection->getLength(), 5);
    EXPECT_EQ(readAll(connection->openInputStream()), "hello");
    // Opening again gives the same stream object, not a second one that would start over at the
    // first byte. This holds even after the body has been read to its end.
    EXPECT_TRUE(connection->openInputStream() == connection->openInputStream());
}

TEST(Response, ALengthBeyondTheIntRangeIsRead) {
    JavaPtr<HttpConnectionImpl> connection = openHttp("http://h/");
    // 5368709120 is 5 * 2^30, so a length cut to 32 bits would come out as 1073741824. No body is
    // passed along, which shows that the length is taken from the field and not from the bytes
    // received.
    std::string head = "HTTP/1.1 200 OK\nContent-Length: 5368709120\n";
    connection->acceptReply(reinterpret_cast<const unsigned char*>(head.data()), head.size(),
                            nullptr, 0);
    EXPECT_EQ(connection->getLength(), 5368709120LL);
}

TEST(Response, ChunkedAndLargeBodiesArriveWhole) {
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i) {
        // The pattern i * 7 repeats every 256 bytes, so i / 4096 shifts it by one per block: byte
        // 0 is 0, byte 4096 is 1. A lost, doubled or swapped neighbouring block therefore changes
        // the content, which a constant fill would hide.
        large[i] = static_cast<char>(i * 7 + i / 4096);
    }
    // The chunks of 5, 1 and 5 bytes must join to the 11 bytes of "hello world", without their
    // size lines; the chunk of size 0 ends the body.
    loopback::Server chunked(
        always("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
               "5\r\nhello\r\n1\r\n \r\n5\r\nworld\r\n0\r\n\r\n"));
    EXPECT_EQ(readAll(openHttp(chunked.url())->openInputStream()), "hello world");
    loopback::Server big(always(loopback::reply("200 OK", "", large)));
    JavaPtr<HttpConnectionImpl> connection = openHttp(big.url());
    JavaPtr<java::io::InputStream> in = connection->openInputStream();
    // Asked before the first read, available() already counts all 3145745 bytes: the body has
    // arrived as a whole by the time openInputStream() returns.
    EXPECT_EQ(in->available(), static_cast<int32_t>(large.size()));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(readAll(in) == large);
    loopback::Server empty(always(loopback::reply("204 No Content", "", "")));
    JavaPtr<HttpConnectionImpl> emptyConnection = openHttp(empty.url());
    // A reply without a body still gives a stream, not null; its first read reports the end with
    // -1.
    JavaPtr<java::io::InputStream> none = emptyConnection->openInputStream();
    EXPECT_EQ(none->available(), 0);
    EXPECT_EQ(none->read(), -1);
}

TEST(Response, TheRequestCarriesExactlyWhatWasSet) {
    RecordingServer recording(loopback::reply("200 OK", "", "ok"));
    JavaPtr<HttpConnectionImpl> connection = openHttp(recording.server.url("/echo?x=1"));
    connection->setRequestMethod(jstr("POST"));
    connection->setRequestProperty(jstr("X-One"), jstr("1"));
    connection->setRequestProperty(jstr("X-Empty"), jstr(""));
    // Setting a name again replaces its value. Were it added instead, the list of own fields below
    // would hold two X-One lines.
    connection->setRequestProperty(jstr("X-One"), jstr("one"));
    EXPECT_EQ(text(connection->getRequestProperty(jstr("X-One"))), "one");
    JavaPtr<java::io::DataOutputStream> out = connection->openDataOutputStream();
    // writeInt sends the high byte first, so 0x41424344 goes out as 41 42 43 44, the text "ABCD".
    out->writeInt(0x41424344);
    out->flush();  // no request yet: the bytes stay for the request
    // This first response operation sends the request, with the method, properties and bytes
    // gathered so far. What is written later, 0x45464748 or "EFGH", must neither reach the body
    // nor start a second request.
    EXPECT_EQ(connection->getResponseCode(), 200);
    out->writeInt(0x45464748);
    out->flush();  // after the request: never sent
    loopback::Request request = recording.last();
    EXPECT_EQ(request.line(), "POST /echo?x=1 HTTP/1.1");
    EXPECT_EQ(request.body, "ABCD");
    std::vector<std::string> fields = request.fields();
    std::vector<std::string> own;
    for (const std::string& field : fields) {
        if (field.rfind("X-", 0) == 0) {
            own.push_back(field);
        }
        // rfind(name, 0) is 0 only when the field starts with that name, otherwise npos. libcurl
        // can add these three by itself, so they have to be suppressed for the server to see just
        // what the caller set.
        EXPECT_NE(field.rfind("Accept", 0), 0u) << field;
        EXPECT_NE(field.rfind("Content-Type", 0), 0u) << field;
        EXPECT_NE(field.rfind("Expect", 0), 0u) << field;
    }
    // Sorted, because the test demands no order of the fields on the wire. A property with an
    // empty value must still go out, as the bare "X-Empty:".
    std::sort(own.begin(), own.end());
    EXPECT_EQ(own, (std::vector<std::string>{"X-Empty:", "X-One: one"}));
    EXPECT_EQ(recording.requests.size(), 1u);
}

TEST(Response, ABodySentByAnyMethodCarriesOnlyTheFieldsOfItsTransport) {
    // Without request properties only the host and the body's length go out,
    // whichever method carries the body.
    RecordingServer recording(loopback::reply("200 OK", "", "ok"));
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        JavaPtr<HttpConnectionImpl> connection = openHttp(recording.server.url("/b"));
        connection->setRequestMethod(jstr(method));
        connection->openOutputStream()->write(bytesOf("ABCD"));
        EXPECT_EQ(connection->getResponseCode(), 200);
        loopback::Request request = recording.last();
        EXPECT_EQ(request.line(), std::string(method) + " /b HTTP/1.1");
        EXPECT_EQ(request.body, "ABCD");
        // Only the names are compared, since the Host value contains a port that differs from run
        // to run. The list must match exactly, so any further field, such as a User-Agent, fails
        // the test.
        std::vector<std::string> names;
        for (const std::string& field : request.fields()) {
            names.push_back(field.substr(0, field.find(':')));
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Content-Length", "Host"}));
    }
}

TEST(Response, MethodsAsSetEachWithItsBody) {
    RecordingServer recording(loopback::reply("200 OK", "", "body"));
    for (const char* method : {"GET", "HEAD", "POST"}) {
        for (const char* body : {"", "sent"}) {
            SCOPED_TRACE(std::string(method) + " with body '" + body + "'");
            JavaPtr<HttpConnectionImpl> connection = openHttp(recording.server.url("/m"));
            connection->setRequestMethod(jstr(method));
            connection->openOutputStream()->write(bytesOf(body));
            EXPECT_EQ(connection->getResponseCode(), 200);
            EXPECT_EQ(recording.last().line(), std::string(method) + " /m HTTP/1.1");
            // With HEAD the written bytes are not sent. The reply has no body either, although
            // this server writes "body" after the head regardless: a reply to HEAD ends at its
            // blank line, so the stream must be empty.
            EXPECT_EQ(recording.last().body, std::string(method) == "HEAD" ? "" : body);
            EXPECT_EQ(readAll(connection->openInputStream()),
                      std::string(method) == "HEAD" ? "" : "body");
        }
    }
    JavaPtr<HttpConnectionImpl> connection = openHttp(recording.server.url());
    // Method names are case-sensitive, and a name that is not accepted fails in the setter itself,
    // before any request goes out.
    EXPECT_THROW(connection->setRequestMethod(jstr("get")), java::io::IOException);
    EXPECT_THROW(connection->setRequestMethod(jstr("PUT")), java::io::IOException);
}

TEST(Response, SettersAfterTheResponseAndEverythingAfterCloseThrow) {
    loopback::Server server(always(loopback::reply("200 OK", "", "x")));
    JavaPtr<HttpConnectionImpl> connection = openHttp(server.url("/a/f.txt?q#r"));
    // Opening the input stream performs the request, so from here on the connection has its
    // response and the two setters below are too late.
    JavaPtr<java::io::InputStream> in = connection->openInputStream();
    EXPECT_THROW(connection->setRequestMethod(jstr("POST")), java::io::IOException);
    EXPECT_THROW(connection->setRequestProperty(jstr("A"), jstr("b")), java::io::IOException);
    connection->close();
    // A stream handed out earlier does not throw after close(): it reports the end of the data,
    // although the body "x" was never read.
    EXPECT_EQ(in->read(), -1) << "the body is gone with the connection";
    EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
    EXPECT_THROW(connection->getResponseMessage(), java::io::IOException);
    EXPECT_THROW(connection->getHeaderField(0), java::io::IOException);
    EXPECT_THROW(connection->getHeaderField(jstr("a")), java::io::IOException);
    EXPECT_THROW(connection->getHeaderFieldKey(0), java::io::IOException);
    EXPECT_THROW(connection->getHeaderFieldInt(jstr("a"), 0), java::io::IOException);
    EXPECT_THROW(connection->getHeaderFieldDate(jstr("a"), 0), java::io::IOException);
    EXPECT_THROW(connection->openInputStream(), java::io::IOException);
    EXPECT_THROW(connection->getLength(), java::io::IOException);
    EXPECT_THROW(connection->setRequestMethod(jstr("GET")), java::io::IOException);
    // These parts come from the URL and not from the reply, so they stay readable on a closed
    // connection.
    EXPECT_EQ(text(connection->getFile()), "f.txt");
    EXPECT_EQ(text(connection->getQuery()), "q");
    EXPECT_EQ(text(connection->getRef()), "r");
    EXPECT_EQ(connection->getPort(), server.port());
}

TEST(Response, AFieldThatWouldInjectLinesFailsTheAttempt) {
    RecordingServer recording(loopback::reply("200 OK", "", ""));
    // Sent as they are, the first value would add a line "X-B: 2", and the name "X-A:B" would read
    // as field X-A with the value "B: 1". A single CR or LF, in name or value, is enough to fail.
    for (auto [name, value] : {std::pair{"X-A", "1\r\nX-B: 2"}, std::pair{"X-A", "1\n"},
                               std::pair{"X-A:B", "1"}, std::pair{"X\rA", "1"}}) {
        JavaPtr<HttpConnectionImpl> connection = openHttp(recording.server.url());
        // The setter takes the bad pair without complaint; the error comes from the first response
        // operation. The count of 0 below shows that it comes before a connection is made.
        connection->setRequestProperty(jstr(name), jstr(value));
        EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
    }
    EXPECT_EQ(recording.server.accepted(), 0);
}

TEST(Response, ARetriedPostCarriesItsBody) {
    // The first attempt meets a refused write (a server that closes at once);
    // the second meets the recording server on the same port.
    int attempts = 0;
    // Declared before the server, as are attempts and lock, because the handler uses them by
    // reference on the server's thread. They are then destroyed only after ~Server has joined it.
    std::string body;
    std::mutex lock;
    loopback::Server server([&](loopback::Stream& stream) {
        loopback::Request request = loopback::readRequest(stream);
        std::lock_guard<std::mutex> guard(lock);
        if (++attempts == 1) {
            return;  // closes without a reply
        }
        body = request.body;
        stream.write(loopback::reply("201 Created", "", ""));
    });
    JavaPtr<HttpConnectionImpl> connection = openHttp(server.url("/post"));
    connection->setRequestMethod(jstr("POST"));
    JavaPtr<java::io::OutputStream> out = connection->openOutputStream();
    out->write(bytesOf("payload"));
    // The failed attempt must leave the method and the written bytes in the connection, so that
    // the same call can simply be made again and sends "payload" once more.
    EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
    EXPECT_EQ(connection->getResponseCode(), 201);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(body, "payload");
}

TEST(Response, ADroppedConnectionWithAnOpenOutputStreamIsDestroyed) {
    JavaPtr<HttpOutputStream> out;
    {
        JavaPtr<HttpConnectionImpl> connection = openHttp("http://h/");
        out = JavaPtr<HttpOutputStream>(connection->openOutputStream());
        // A count held by the stream would keep the connection alive after the block, as long as
        // `out` exists. The stream has a plain pointer instead, which the connection must clear
        // when it is destroyed, or the write and flush below would follow a dangling one.
        EXPECT_EQ(connection->getRefCount(), 1) << "the stream holds no count on it";
        EXPECT_TRUE(out->connection == connection.get());
    }
    EXPECT_TRUE(out->connection == nullptr) << "the destroyed connection unbound its stream";
    out->write(bytesOf("after"));
    out->flush();  // the connection is gone: the bytes stay
}

}  // namespace
