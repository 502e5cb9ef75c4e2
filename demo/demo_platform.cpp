/*
 * Runs the demo platform as two httplib servers on the loopback address, a web site for media and
 * a REST service, each on its own thread. start binds both ports, loads the fixtures, builds the
 * accounts, catalogue and push relay, registers the routes and only then lets the servers listen.
 * stop ends waiting streams first and then joins the threads. Switches, request log and learning
 * state belong to Impl from construction on, so they can be used before start and are kept through
 * a restart, while the accounts, catalogue and relay are made anew by each start.
 */
#include "demo_platform.h"

#include "api_routes.h"
#include "fixtures.h"
#include "large_course.h"
#include "many_purchases.h"
#include "media_routes.h"
#include "platform_parts.h"
#include "push_routes.h"

#include <httplib.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace merdiva::demo {

namespace {

constexpr const char *kHost = "127.0.0.1";
// 64 * 1024 is 65536 bytes. httplib answers a larger body with 413, and addJsonErrorReplies adds
// the text.
constexpr std::size_t kMaxBodySize = std::size_t { 64 } * 1024; // the largest real request is a few hundred bytes

// Binds the server to the port (0: any free one) and returns the port.
int bind(httplib::Server &server, int port, const char *what)
{
    // As a production server sends: a reply's headers and body written apart
    // must not wait for the client's delayed acknowledgement (40 ms a reply).
    server.set_tcp_nodelay(true);
    // Port 0 returns the port the system picked, a fixed port returns itself, and a failure gives
    // -1, which becomes the exception below.
    const int bound = port == 0 ? server.bind_to_any_port(kHost) : (server.bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error(
            std::string("cannot listen on ") + kHost + ":" + std::to_string(port) + " for the " + what);
    return bound;
}

std::string origin(int port)
{
    return std::string("http://") + kHost + ":" + std::to_string(port);
}

} // namespace

std::filesystem::path defaultFixturesDir()
{
    return MERDIVA_DEMO_FIXTURES_DIR;
}

std::filesystem::path defaultMediaDir()
{
    return MERDIVA_DEMO_MEDIA_DIR;
}

// Members are initialised in the order they are declared, so options must stand before log and
// switches, which are built from it. They are destroyed in reverse, so the two sites go before the
// parts their handlers use.
struct DemoPlatform::Impl
{
    // One server and the thread that runs it; destroying it stops it.
    struct Site
    {
        Site() = default;
        // The server thread and the handlers hold references to the site, so it must stay at one
        // address; start passes it around by unique_ptr.
        Site(const Site &) = delete;
        Site &operator=(const Site &) = delete;
        ~Site()
        {
            // httplib closes a bound socket only when a listening server stops.
            if (port > 0 && !thread.joinable())
                run(*this);
            if (thread.joinable()) {
                server.stop();
                thread.join();
            }
        }

        httplib::Server server;
        std::thread thread;
        // Set when listening ends for whatever reason, so that run does not wait forever for a
        // server that could not listen.
        std::atomic<bool> finished { false };
        int port = 0;
    };

    explicit Impl(DemoOptions demoOptions)
        : options(std::move(demoOptions))
        , log(options.log)
        , switches(options)
    {
    }

    // The name is captured by value because the callers pass temporary strings. The handler also
    // keeps this, so Impl must outlive the site.
    void logRequests(Site &site, const std::string &name)
    {
        // Runs before the reply is written, so a caller that has its reply also
        // finds the request recorded.
        site.server.set_post_routing_handler(
            [this, name](const httplib::Request &request, httplib::Response &response) {
                log.record(receivedRequest(name, request, response));
                auto line = "[" + name + "] " + printablePath(request.method) + " " + printablePath(request.target)
                    + " -> " + std::to_string(response.status);
                if (name == "web")
                    line += "; headers: " + describeHeaders(request.headers);
                log.write(line);
            });
    }

    // Returns once the server is listening or has already given up, so a stop that follows
    // directly is not lost.
    static void run(Site &site)
    {
        site.thread = std::thread([&site] {
            site.server.listen_after_bind();
            site.finished = true;
        });
        // stop() only reaches a server that has begun listening.
        while (!site.server.is_running() && !site.finished)
            std::this_thread::yield();
    }

    DemoOptions options;
    RequestLog log;
    Switches switches;
    LearningState learning;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<PushRelay> push;
    std::unique_ptr<PlatformParts> parts;
    std::unique_ptr<Site> api;
    std::unique_ptr<Site> web;
    int apiPort = 0;
    int webPort = 0;
    bool running = false;
};

DemoPlatform::DemoPlatform(DemoOptions options)
    : m_impl(std::make_unique<Impl>(std::move(options)))
{
}

// Stops the servers while all members still exist.
DemoPlatform::~DemoPlatform()
{
    stop();
}

void DemoPlatform::start()
{
    auto &d = *m_impl;
    if (d.running)
        throw std::logic_error("DemoPlatform::start called on a running platform");
    // Checked before any port is bound, so this common mistake leaves nothing to undo.
    if (!std::filesystem::is_directory(d.options.mediaDir))
        throw std::runtime_error(
            "the media folder " + d.options.mediaDir.string() + " does not exist (build the demo_media target)");

    // Held in local variables until everything is ready. An exception on the way destroys them,
    // which frees the ports, and leaves running false.
    auto web = std::make_unique<Impl::Site>();
    auto api = std::make_unique<Impl::Site>();
    for (auto *site : { web.get(), api.get() }) {
        // httplib's default adds SO_REUSEPORT, with which a second platform on
        // a fixed port would silently share it with the first.
        site->server.set_socket_options([](socket_t socket) {
            const int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
    }
    // The web site is bound first because its real port, known only now when 0 was asked for,
    // becomes part of the addresses in the fixtures.
    web->port = bind(web->server, d.options.webPort, "web site");
    api->port = bind(api->server, d.options.port, "REST service");
    const auto webOrigin = origin(web->port);

    auto data = loadFixtures(d.options.fixturesDir, webOrigin);
    if (d.options.largeCourse)
        addLargeCourse(data, webOrigin);
    if (d.options.manyPurchases)
        addManyPurchases(data, d.options.manyPurchasesCount);
    // Takes the students out of data before the rest moves into the catalogue. The additions above
    // need the complete data, so they come earlier.
    d.accounts = std::make_unique<Accounts>(std::move(data.students), d.options.tokenLifetime);
    d.catalogue = std::make_unique<Catalogue>(std::move(data));
    d.push = std::make_unique<PushRelay>();
    // Made after the objects it gathers, and before the routes that are given it.
    d.parts = std::make_unique<PlatformParts>(PlatformParts {
        d.options.apiKey, webOrigin, *d.accounts, *d.catalogue, d.learning, d.switches, *d.push, d.log });

    // All handlers and limits are set before run, so no request meets a half-configured server.
    for (auto *site : { web.get(), api.get() }) {
        site->server.set_payload_max_length(kMaxBodySize);
        addJsonErrorReplies(site->server);
    }
    addMediaRoutes(web->server, d.options.mediaDir, webOrigin, d.switches, d.log);
    addApiRoutes(api->server, *d.parts);
    addAdminRoutes(api->server, *d.parts);
    addPushRoutes(api->server, *d.parts);
    d.logRequests(*web, "web");
    d.logRequests(*api, "api");

    // Copied into Impl because the sites are destroyed by stop; the origins can still be asked for
    // afterwards.
    d.apiPort = api->port;
    d.webPort = web->port;
    // Moving the pointers leaves the sites where they are, so the references in their handlers
    // stay valid.
    d.web = std::move(web);
    d.api = std::move(api);
    Impl::run(*d.web);
    Impl::run(*d.api);
    d.running = true;
}

void DemoPlatform::stop()
{
    auto &d = *m_impl;
    // Makes a second stop, or one without a start, do nothing; the destructor relies on this.
    if (!d.running)
        return;
    // Open event streams wait in the relay, stalled media in its fault; they
    // end first so the servers can stop.
    d.push->close();
    d.switches.setMediaFault(std::nullopt);
    // Both servers are told to stop before either is waited for. The resets then join the threads
    // in the Site destructor.
    d.api->server.stop();
    d.web->server.stop();
    d.api.reset();
    d.web.reset();
    d.running = false;
}

bool DemoPlatform::isRunning() const
{
    return m_impl->running;
}

// Empty until the first start has succeeded.
std::string DemoPlatform::serviceOrigin() const
{
    return m_impl->apiPort > 0 ? origin(m_impl->apiPort) : std::string();
}

std::string DemoPlatform::webOrigin() const
{
    return m_impl->webPort > 0 ? origin(m_impl->webPort) : std::string();
}

// The relay shares the port of the REST service, because addPushRoutes is called on that server.
std::string DemoPlatform::pushRelayUrl() const
{
    return m_impl->apiPort > 0 ? origin(m_impl->apiPort) + "/push" : std::string();
}

// The next start replaces the relay, so a reference from here must not be kept across a restart.
PushRelay &DemoPlatform::pushRelay()
{
    if (!m_impl->push)
        throw std::logic_error("DemoPlatform::pushRelay called before start");
    return *m_impl->push;
}

std::string DemoPlatform::apiKey() const
{
    return m_impl->options.apiKey;
}

std::vector<ReceivedRequest> DemoPlatform::received() const
{
    return m_impl->log.received();
}

void DemoPlatform::clearReceived()
{
    m_impl->log.clear();
}

// Gives nothing before start as well as when no code is pending. The email is left empty, so this
// looks up by mobile number only.
std::optional<std::string> DemoPlatform::oneTimeCodeFor(const std::string &countryCode, const std::string &mobile) const
{
    if (!m_impl->accounts)
        return std::nullopt;
    return m_impl->accounts->pendingCode({ countryCode, mobile, {} });
}

void DemoPlatform::setMinAppVersion(const std::string &version)
{
    m_impl->switches.setMinAppVersion(version);
}

void DemoPlatform::upgradeNextRequest()
{
    m_impl->switches.setUpgradeNextRequest(true);
}

// Does nothing before start, when there are no accounts yet.
void DemoPlatform::expireAllTokens()
{
    if (m_impl->accounts)
        m_impl->accounts->expireAllTokens();
}

void DemoPlatform::setDelay(std::chrono::milliseconds delay)
{
    m_impl->switches.setDelay(delay);
}

// Makes the same demands as the "fail" member of the admin route, but reports a bad value by an
// exception.
void DemoPlatform::failEndpoint(const EndpointFailure &failure)
{
    if (failure.endpoint.empty() || !isFailureStatus(failure.status))
        throw std::invalid_argument("an endpoint failure needs an endpoint and a status from 400 to 599");
    m_impl->switches.failEndpoint(failure);
}

void DemoPlatform::clearEndpointFailures()
{
    m_impl->switches.clearFailures();
}

// stop clears the fault, so it has to be set again after a restart; nullopt removes it at once.
void DemoPlatform::setMediaFault(std::optional<MediaFault> fault)
{
    m_impl->switches.setMediaFault(std::move(fault));
}

void DemoPlatform::setMediaBytesPerSecond(std::size_t rate)
{
    m_impl->switches.setMediaBytesPerSecond(rate);
}

void DemoPlatform::breakOffNextMedia(const std::string &pattern)
{
    m_impl->switches.breakOffNextMedia(pattern);
}

void DemoPlatform::setOffline(bool offline)
{
    m_impl->switches.setOffline(offline);
}

void DemoPlatform::setReviewing(bool reviewing)
{
    m_impl->switches.setReviewing(reviewing);
}

} // namespace merdiva::demo
