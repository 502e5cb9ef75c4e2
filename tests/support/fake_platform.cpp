#include "fake_platform.h"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace merdiva::test {

namespace {

bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A plain socket stream that keeps the bytes it reads, so the request's
// header block can be read back in the order it was sent.
class RecordingStream final : public httplib::Stream
{
public:
    explicit RecordingStream(int socket)
        : m_socket(socket)
    {
        // Headers and body go out in separate writes; without this the body
        // waits for the client's delayed acknowledgement (about 40 ms).
        const int on = 1;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    bool is_readable() const override { return waitFor(POLLIN); }
    bool is_writable() const override { return !m_dropped && waitFor(POLLOUT); }

    ssize_t read(char *ptr, size_t size) override
    {
        // Five seconds without data count as a failed read, so a silent client cannot hold a
        // worker for good.
        if (m_dropped || !waitFor(POLLIN))
            return -1;
        const ssize_t received = ::recv(m_socket, ptr, size, 0);
        if (received > 0)
            m_recorded.append(ptr, static_cast<size_t>(received));
        return received;
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_dropped)
            return -1;
        // The socket does not block, and the server writes a whole body in
        // one call without looking at the count: everything is sent here,
        // waiting for room, or the body would end where the socket's buffer
        // does (about 4 MiB).
        size_t written = 0;
        while (written < size) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the whole test process.
            const ssize_t sent = ::send(m_socket, ptr + written, size - written, MSG_NOSIGNAL);
            if (sent > 0)
                written += static_cast<size_t>(sent);
            else if (sent < 0 && errno == EINTR)
                continue;
            else if (!(sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT))) {
                // The client sees the connection end rather than a reply that stops.
                ::shutdown(m_socket, SHUT_RDWR);
                return -1;
            }
        }
        return static_cast<ssize_t>(written);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_socket; }

    void startRecording() { m_recorded.clear(); }
    [[nodiscard]] const std::string &recorded() const { return m_recorded; }

    void drop()
    {
        m_dropped = true;
        ::shutdown(m_socket, SHUT_RDWR);
    }
    [[nodiscard]] bool dropped() const { return m_dropped; }

private:
    // A hang-up or socket error also makes poll return a positive count, so true means the next
    // call will not wait, not that it will succeed.
    bool waitFor(short events) const
    {
        pollfd descriptor { .fd = m_socket, .events = events, .revents = 0 };
        return ::poll(&descriptor, 1, 5000) > 0;
    }

    // Shared by the peer and local lookups, which differ only in the socket call. It handles IPv4
    // only, and leaves ip and port as they were when the query fails.
    template<class Query> void address(Query query, std::string &ip, int &port) const
    {
        sockaddr_in address {};
        socklen_t length = sizeof address;
        if (query(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(address.sin_port);
    }

    int m_socket;
    std::string m_recorded;
    bool m_dropped = false;
};

// Link the handler to the connection its own worker thread is serving. RecordingServer sets the
// pointer for the life of a connection; under TLS it stays null, and the handler takes that as the
// sign that no raw header bytes exist.
thread_local RecordingStream *t_stream = nullptr;
thread_local std::string t_headerBlock;

// Splits a raw request head into headers, keeping their order, spelling and repeats. "GET /
// HTTP/1.1\r\nHost: a\r\n\r\n" gives one header, Host with value "a": the search starts at the end
// of the request line, and the empty line, where end equals start, stops the loop. Lines without a
// colon are passed over.
std::vector<FakePlatform::Header> headersFromBlock(const std::string &block)
{
    std::vector<FakePlatform::Header> headers;
    size_t start = block.find("\r\n"); // after the request line
    while (start != std::string::npos) {
        start += 2;
        const size_t end = block.find("\r\n", start);
        if (end == std::string::npos || end == start)
            break;
        const std::string line = block.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const size_t valueStart = line.find_first_not_of(' ', colon + 1);
            headers.push_back(
                { line.substr(0, colon), valueStart == std::string::npos ? "" : line.substr(valueStart) });
        }
        start = end;
    }
    return headers;
}

// `next` counts the requests answered so far and may run past the last reply; the handler clamps
// it when it picks one.
struct Script
{
    std::vector<FakePlatform::Reply> replies;
    size_t next = 0;
};

} // namespace

// `mutex` guards stopping, scripts and received, and `wake` signals a change of stopping. The
// server and origin are set before the listener thread starts and are not replaced afterwards, so
// they are read without the lock.
struct FakePlatform::State
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, Script> scripts;
    std::vector<Request> received;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::string origin;

    bool isStopping()
    {
        const std::lock_guard lock(mutex);
        return stopping;
    }
};

namespace {

// Serves each connection itself (keep-alive included) over a RecordingStream.
class RecordingServer final : public httplib::Server
{
public:
    explicit RecordingServer(FakePlatform::State &state)
        : m_state(state)
    {
    }

private:
    // Owns the socket and closes it on every normal way out. The stream lives on this stack frame,
    // so t_stream is cleared before returning; the same worker thread may serve another connection
    // next.
    bool process_and_close_socket(socket_t socket) override
    {
        RecordingStream stream(socket);
        t_stream = &stream;
        bool closed = false;
        for (int served = 0; served < 1000 && !closed && !stream.dropped(); ++served) {
            if (!waitForRequest(socket))
                break;
            // Each request on a kept-alive connection starts with an empty recording, or its
            // headers would be read from the first request's bytes.
            stream.startRecording();
            // The callback copies the recording once the headers have been read and before the
            // handler runs, which is when the handler needs it.
            const bool kept = process_request(
                stream, false, closed, [&stream](httplib::Request &) { t_headerBlock = stream.recorded(); });
            if (!kept)
                break;
        }
        t_stream = nullptr;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return true;
    }

    // Waits for the next request of a kept-alive connection, giving up when
    // the server stops or the client stays silent for five seconds.
    bool waitForRequest(int socket)
    {
        // 100 slices of 50 ms make the five seconds. Short slices let an idle connection notice a
        // stop within about 50 ms, so the destructor's join does not wait out the full time.
        for (int slice = 0; slice < 100; ++slice) {
            if (m_state.isStopping())
                return false;
            pollfd descriptor { .fd = socket, .events = POLLIN, .revents = 0 };
            const int ready = ::poll(&descriptor, 1, 50);
            // Zero means this slice timed out and the loop goes on; a negative result is an error
            // and ends the connection.
            if (ready != 0)
                return ready > 0;
        }
        return false;
    }

    FakePlatform::State &m_state;
};

// Owns both objects and frees them even when making the certificate throws halfway; the OpenSSL
// free functions accept null. The server's TLS context takes its own references, so this may go
// once the server is built.
struct CertificateAndKey
{
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr;
    ~CertificateAndKey()
    {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// Valid for 127.0.0.1, so the only fault a client can find is the issuer.
void makeSelfSigned(CertificateAndKey &made)
{
    made.key = EVP_EC_gen("P-256");
    made.certificate = X509_new();
    if (made.key == nullptr || made.certificate == nullptr)
        throw std::runtime_error("cannot make a test certificate");
    // Version numbers count from zero: 2 means X.509 version 3, the one that allows the extension
    // added below.
    X509_set_version(made.certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made.certificate), 1);
    // Valid from one minute ago until one hour from now.
    X509_gmtime_adj(X509_getm_notBefore(made.certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(made.certificate), 3600);
    X509_set_pubkey(made.certificate, made.key);
    X509_NAME *name = X509_get_subject_name(made.certificate);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the certificate's own key signs it, which makes it
    // self-signed.
    X509_set_issuer_name(made.certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, made.certificate, made.certificate, nullptr, nullptr, 0);
    X509_EXTENSION *alternativeName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(made.certificate, alternativeName, -1);
    X509_EXTENSION_free(alternativeName);
    // Signing comes last because the signature covers all the fields set above; a later change
    // would make it invalid.
    if (X509_sign(made.certificate, made.key, EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the test certificate");
}

// Splits at the first question mark: "/a?x=1" gives "x=1", and a target without one gives an empty
// string.
std::string queryOf(const std::string &target)
{
    const size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

} // namespace

std::string FakePlatform::Request::header(const std::string &name) const
{
    for (const Header &candidate : headers)
        if (equalsIgnoringCase(candidate.name, name))
            return candidate.value;
    return {};
}

FakePlatform::FakePlatform(Transport transport)
    : m_state(std::make_shared<State>())
{
    State &state = *m_state;
    if (transport == Transport::Http) {
        state.server = std::make_unique<RecordingServer>(state);
    } else {
        CertificateAndKey made;
        makeSelfSigned(made);
        state.server = std::make_unique<httplib::SSLServer>(made.certificate, made.key);
    }
    state.server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    state.server->set_tcp_nodelay(true);

    const auto handle = [&state](const httplib::Request &request, httplib::Response &response) {
        Request recorded { .method = request.method,
            .path = request.path,
            .query = queryOf(request.target),
            .headers = {},
            .body = request.body };
        if (t_stream != nullptr) {
            recorded.headers = headersFromBlock(t_headerBlock);
        } else {
            for (const auto &[name, value] : request.headers)
                recorded.headers.push_back({ name, value });
        }

        Reply reply { .status = 404, .body = R"({"message":"not scripted"})" };
        {
            const std::lock_guard lock(state.mutex);
            state.received.push_back(std::move(recorded));
            const auto found = state.scripts.find({ request.method, request.path });
            if (found != state.scripts.end() && !found->second.replies.empty()) {
                Script &script = found->second;
                reply = script.replies[std::min(script.next, script.replies.size() - 1)];
                ++script.next;
            }
        }
        if (reply.delay.count() > 0) {
            std::unique_lock lock(state.mutex);
            state.wake.wait_for(lock, reply.delay, [&state] { return state.stopping; });
        }
        if (reply.drop && t_stream != nullptr) {
            t_stream->drop();
            return;
        }
        response.status = reply.status;
        for (const Header &header : reply.headers)
            response.set_header(header.name, header.value);
        // The server compresses JSON, and a compressed body goes out in chunks
        // without a length; with a parameter after the type it is left as it is.
        const std::string uncompressed = reply.contentType.find(';') == std::string::npos
            ? reply.contentType + "; charset=utf-8"
            : reply.contentType;
        if (!reply.contentEncoding.empty()) {
            response.set_header("Content-Encoding", reply.contentEncoding);
            reply.contentType = uncompressed;
        }
        if (reply.cutAfter) {
            // The length is taken before the body moves into the provider.
            const size_t announced = reply.body.size();
            response.set_content_provider(announced, uncompressed,
                [body = std::make_shared<std::string>(std::move(reply.body)), cut = *reply.cutAfter](
                    size_t offset, size_t length, httplib::DataSink &sink) {
                    if (offset >= cut)
                        return false; // ends the connection
                    sink.write(body->data() + offset, std::min(length, cut - offset));
                    return true;
                });
        } else if (reply.endless) {
            response.set_chunked_content_provider(reply.contentType,
                [piece = std::make_shared<std::string>(std::move(reply.body)), &state](
                    size_t, httplib::DataSink &sink) {
                    // False ends the connection; so does a write the client is gone for.
                    return !state.isStopping() && sink.write(piece->data(), piece->size());
                });
        } else if (reply.chunked) {
            response.set_chunked_content_provider(reply.contentType,
                [body = std::make_shared<std::string>(std::move(reply.body))](size_t offset, httplib::DataSink &sink) {
                    constexpr size_t kChunk = 64 * 1024;
                    if (offset < body->size())
                        sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
                    else
                        sink.done();
                    return true;
                });
        } else if (reply.contentType.empty())
            response.body = reply.body;
        else
            response.set_content(reply.body, reply.contentType.c_str());
    };
    state.server->Get(".*", handle);
    state.server->Post(".*", handle);
    state.server->Put(".*", handle);
    state.server->Delete(".*", handle);

    const int port = state.server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("the fake platform cannot listen on 127.0.0.1");
    state.origin
        = std::string(transport == Transport::Http ? "http" : "https") + "://127.0.0.1:" + std::to_string(port);
    state.listener = std::thread([&state] { state.server->listen_after_bind(); });
    while (!state.server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: the flag is set under the lock, so a delayed handler cannot miss the wake-up,
// then the server stops, and the join comes last. The threads use State by reference and must be
// done before it is released.
FakePlatform::~FakePlatform()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    m_state->server->stop();
    if (m_state->listener.joinable())
        m_state->listener.join();
}

void FakePlatform::script(const std::string &method, const std::string &path, std::vector<Reply> replies)
{
    for (const Reply &reply : replies)
        if (reply.endless && reply.body.empty())
            throw std::invalid_argument("an endless reply repeats its body, which is empty");
    const std::lock_guard lock(m_state->mutex);
    m_state->scripts[{ method, path }] = Script { std::move(replies), 0 };
}

void FakePlatform::script(const std::string &method, const std::string &path, Reply reply)
{
    script(method, path, std::vector<Reply> { std::move(reply) });
}

void FakePlatform::scriptApi(const std::string &method, const std::string &apiPath, Reply reply)
{
    // The base ends with a slash, so apiPath has none in front: "panel/x" becomes
    // "/api/development/panel/x".
    script(method, kApiBase + apiPath, std::move(reply));
}

void FakePlatform::scriptApi(const std::string &method, const std::string &apiPath, std::vector<Reply> replies)
{
    script(method, kApiBase + apiPath, std::move(replies));
}

std::vector<FakePlatform::Request> FakePlatform::requests() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->received;
}

std::vector<FakePlatform::Request> FakePlatform::requests(const std::string &method, const std::string &path) const
{
    std::vector<Request> matching;
    // requests() returns a copy, so moving out of it leaves the stored records whole.
    for (Request &request : requests())
        if (request.method == method && request.path == path)
            matching.push_back(std::move(request));
    return matching;
}

std::vector<FakePlatform::Request> FakePlatform::apiRequests(
    const std::string &method, const std::string &apiPath) const
{
    return requests(method, kApiBase + apiPath);
}

std::string FakePlatform::origin() const
{
    return m_state->origin;
}

} // namespace merdiva::test
