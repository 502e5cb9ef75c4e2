// Link kinds from rtnetlink: a dump of the links answers the question, and
// link and address events on a second socket report the changes.

#include "connectivity_service.h"

#include "platform/platform_log.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace merdiva {

namespace {

// Owns one descriptor and closes it on every way out of a scope, so queryLinks can throw at any
// step without leaking its socket.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, the second time perhaps on a descriptor opened
    // since.
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail(const char *what)
{
    // The text comes from errno, so call this before anything else can overwrite it.
    throw ConnectivityError(std::string("cannot read the network links: ") + what + ": " + std::strerror(errno));
}

bool isWireless(const std::string &name)
{
    const QString base = QStringLiteral("/sys/class/net/") + QString::fromStdString(name);
    return QFileInfo::exists(base + QStringLiteral("/wireless"))
        || QFileInfo::exists(base + QStringLiteral("/phy80211"));
}

bool isOneOf(const std::string &kind, std::initializer_list<const char *> kinds)
{
    for (const char *candidate : kinds)
        if (kind == candidate)
            return true;
    return false;
}

// The first matching test decides, so the order of the tests is part of the rule; nullopt means
// the link is left out of the list.
std::optional<ConnectivityResult> kindOfLink(const ifinfomsg &link, const std::string &name, const std::string &kind)
{
    if ((link.ifi_flags & IFF_LOOPBACK) != 0)
        return std::nullopt;
    // IFF_UP is only the administrative switch; IFF_RUNNING tells that the link is operational. An
    // Ethernet port with its cable pulled is typically up but not running, and is left out.
    if ((link.ifi_flags & IFF_UP) == 0 || (link.ifi_flags & IFF_RUNNING) == 0)
        return std::nullopt;
    // The hardware type catches tunnels without a link-layer address, the kind those that look
    // like Ethernet: a tap device has type ARPHRD_ETHER but kind "tun", and would end up as Other
    // if this test were missing.
    if (link.ifi_type == ARPHRD_NONE || link.ifi_type == ARPHRD_PPP
        || isOneOf(kind, { "tun", "wireguard", "ipip", "gre", "sit", "ip6tnl", "vti" }))
        return ConnectivityResult::Vpn;
    // Has to precede the Ethernet test, because Wi-Fi interfaces normally report ARPHRD_ETHER as
    // well.
    if (isWireless(name))
        return ConnectivityResult::Wireless;
    // A physical card carries no kind, so an empty one counts as wired. A bridge is also
    // ARPHRD_ETHER, but its kind "bridge" is not in the list and it falls through to Other.
    if (link.ifi_type == ARPHRD_ETHER && (kind.empty() || isOneOf(kind, { "vlan", "bond", "team" })))
        return ConnectivityResult::Wired;
    return ConnectivityResult::Other;
}

// The name and the link kind ("veth", "tun" …) from a link message's attributes.
void readAttributes(const nlmsghdr *message, std::string &name, std::string &kind)
{
    const auto *link = static_cast<const ifinfomsg *>(NLMSG_DATA(message));
    // The bytes left for attributes; RTA_NEXT lowers this count as it advances, and RTA_OK ends
    // the loop when no whole attribute fits.
    int length = int(IFLA_PAYLOAD(message));
    for (const rtattr *attribute = IFLA_RTA(link); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == IFLA_IFNAME) {
            name = static_cast<const char *>(RTA_DATA(attribute));
        } else if (attribute->rta_type == IFLA_LINKINFO) {
            // IFLA_LINKINFO holds attributes of its own, so the inner walk needs a separate count
            // and leaves the outer one untouched.
            int nestedLength = int(RTA_PAYLOAD(attribute));
            for (const auto *nested = static_cast<const rtattr *>(RTA_DATA(attribute)); RTA_OK(nested, nestedLength);
                 nested = RTA_NEXT(nested, nestedLength)) {
                if (nested->rta_type == IFLA_INFO_KIND)
                    kind = static_cast<const char *>(RTA_DATA(nested));
            }
        }
    }
}

QList<ConnectivityResult> queryLinks()
{
    const FileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.get() < 0)
        fail("socket");
    // Bounds each wait for an answer: after two seconds without data recv fails and the query
    // throws, instead of blocking the calling thread for good.
    const timeval timeout { .tv_sec = 2, .tv_usec = 0 };
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    struct
    {
        nlmsghdr header;
        ifinfomsg link;
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    // The dump flag asks for all links; the answer may span several reads and ends with
    // NLMSG_DONE, which is what the loop below waits for.
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.link.ifi_family = AF_UNSPEC;
    if (::send(socket.get(), &request, request.header.nlmsg_len, 0) < 0)
        fail("send");

    QList<ConnectivityResult> kinds;
    // Aligned because the bytes are read in place as nlmsghdr structures.
    alignas(nlmsghdr) std::array<char, 32768> buffer {};
    for (;;) {
        const ssize_t received = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            fail("recv");
        }
        if (received == 0)
            fail("recv");
        auto remaining = static_cast<unsigned int>(received);
        for (auto *message = reinterpret_cast<nlmsghdr *>(buffer.data()); NLMSG_OK(message, remaining);
             message = NLMSG_NEXT(message, remaining)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return connectivityList(kinds);
            if (message->nlmsg_type == NLMSG_ERROR) {
                errno = -static_cast<const nlmsgerr *>(NLMSG_DATA(message))->error;
                fail("link dump");
            }
            if (message->nlmsg_type != RTM_NEWLINK)
                continue;
            std::string name;
            std::string kind;
            readAttributes(message, name, kind);
            if (const auto result = kindOfLink(*static_cast<const ifinfomsg *>(NLMSG_DATA(message)), name, kind))
                kinds.append(*result);
        }
    }
}

class LinuxConnectivityService final : public ConnectivityService
{
public:
    LinuxConnectivityService()
    {
        // A failure here is only logged. It leaves m_last empty, and since a successful query
        // yields at least [None], the next event that can be read then counts as a change.
        try {
            m_last = queryLinks();
        } catch (const ConnectivityError &error) {
            platformLog(lcPlatformConnectivity(), QString::fromUtf8(error.what()));
        }
        // Non-blocking, so that the draining loop in onEvents ends once the queue is empty.
        m_events = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        sockaddr_nl address {};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (m_events < 0 || ::bind(m_events, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
            platformLog(lcPlatformConnectivity(),
                QStringLiteral("Network link changes cannot be watched: ") + QString::fromUtf8(std::strerror(errno)));
            if (m_events >= 0)
                ::close(m_events);
            // Without a watch the service still answers checkConnectivity; it just emits no
            // changes.
            m_events = -1;
            return;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_events, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &LinuxConnectivityService::onEvents);
    }

    ~LinuxConnectivityService() override
    {
        // The notifier must go before its descriptor is closed, or it would go on watching a
        // number that is no longer this socket.
        m_notifier.reset();
        if (m_events >= 0)
            ::close(m_events);
    }

    // Nothing is awaited inside, so the query blocks while it runs, and its ConnectivityError
    // reaches whoever awaits the task. m_last stays as it is, so a change seen here first is still
    // emitted by onEvents.
    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override { co_return queryLinks(); }

private:
    void onEvents()
    {
        // Only the fact that something changed matters: drain and ask afresh.
        std::array<char, 8192> buffer {};
        for (;;) {
            const ssize_t received = ::recv(m_events, buffer.data(), buffer.size(), 0);
            // ENOBUFS means that events were lost in an overflow. That is harmless here, as the
            // links are queried anew anyway, so draining goes on.
            if (received > 0 || (received < 0 && (errno == EINTR || errno == ENOBUFS)))
                continue;
            break;
        }
        try {
            const QList<ConnectivityResult> now = queryLinks();
            // Many events leave the kinds as they were, such as a new address on a link already
            // up; they end here without a signal.
            if (now == m_last)
                return;
            m_last = now;
            Q_EMIT connectivityChanged(now);
        } catch (const ConnectivityError &error) {
            platformLog(lcPlatformConnectivity(), QString::fromUtf8(error.what()));
        }
    }

    int m_events = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<ConnectivityResult> m_last;
};

} // namespace

std::unique_ptr<ConnectivityService> createConnectivityService()
{
    return std::make_unique<LinuxConnectivityService>();
}

} // namespace merdiva
