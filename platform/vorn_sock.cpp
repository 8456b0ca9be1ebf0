/*
 * Wraps non-blocking IPv4 datagram sockets and host lookup in plain integers and SockAddr values.
 * Addresses stay in host byte order outside and are swapped only at the system calls. Opening,
 * resolving, sending and receiving first clear one shared error text and set it again on failure,
 * so a caller must read it before the next such call.
 */
#include "platform/vorn_sock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* g_last_error = nullptr;
// Holds the digits of an error without a known name. errno and resolver codes share it, so a later
// one overwrites the text.
char g_error_number[32];

void record_errno(int e) {
    if (e == EINTR || e == EAGAIN || e == EWOULDBLOCK) {
        g_last_error = nullptr;
        return;
    }
    // strerrorname_np gives NULL for a number it does not know; the number itself is then the
    // text.
    if (const char* name = strerrorname_np(e)) {
        g_last_error = name;
        return;
    }
    std::snprintf(g_error_number, sizeof g_error_number, "%d", e);
    g_last_error = g_error_number;
}

const char* resolver_error_name(int code) {
    switch (code) {
    case EAI_NONAME: return "EAI_NONAME";
    case EAI_AGAIN: return "EAI_AGAIN";
    case EAI_FAIL: return "EAI_FAIL";
    case EAI_FAMILY: return "EAI_FAMILY";
    case EAI_MEMORY: return "EAI_MEMORY";
    case EAI_SERVICE: return "EAI_SERVICE";
    default: break;
    }
    std::snprintf(g_error_number, sizeof g_error_number, "%d", code);
    return g_error_number;
}

// "%d" semantics: leading white space, an optional sign, at least one digit;
// what follows the digits is ignored.
bool read_port(const char* text, long* out) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    if (*text < '0' || *text > '9') return false;
    long v = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        // Digits stop counting once v reaches a million, so a long run cannot overflow:
        // "99999999999" stays at 9999999, still above 65535 and refused by sock_resolve.
        if (v < 1000000) v = v * 10 + (*text - '0');
    }
    *out = negative ? -v : v;
    return true;
}

sockaddr_in to_native(const SockAddr& a) {
    sockaddr_in s;
    std::memset(&s, 0, sizeof s);
    s.sin_family = AF_INET;
    s.sin_port = htons(a.port);
    s.sin_addr.s_addr = htonl(a.address);
    return s;
}

// Takes over fd: on failure it is closed here and the caller gets -1. The error is recorded first,
// since close may change errno.
int make_nonblocking(int fd) {
    // The existing flags are read first so that adding O_NONBLOCK keeps them.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        record_errno(errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool sock_addr_equal(const SockAddr& a, const SockAddr& b) {
    // The family is not compared.
    return a.length == b.length && a.address == b.address && a.port == b.port;
}

int sock_resolve(SockAddr* out, const char* name, int default_port) {
    g_last_error = nullptr;
    *out = SockAddr();
    out->length = 16;
    std::string host = name ? name : "";
    long port = default_port;
    size_t colon = host.rfind(':');
    // read_port leaves port alone when it finds no number, so the default survives. "host:80x"
    // gives port 80, as text after the digits is ignored.
    if (colon != std::string::npos && read_port(host.c_str() + colon + 1, &port)) host.resize(colon);
    // Covers default_port too. No lookup has run yet, so the error text is still NULL on this
    // failure.
    if (port < 0 || port > 65535) return 0;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // Asking for IPv4 only is what allows the result to be copied as a sockaddr_in below.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // This call blocks until the lookup finishes, unlike the socket calls.
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        g_last_error = resolver_error_name(rc);
        if (found) freeaddrinfo(found);
        return 0;
    }
    sockaddr_in first;
    // Only the first address is used, and it is copied out before the list is freed.
    std::memcpy(&first, found->ai_addr, sizeof first);
    freeaddrinfo(found);
    out->family = AF_INET;
    out->port = uint16_t(port);
    out->address = ntohl(first.sin_addr.s_addr);
    return 1;
}

int sock_open_udp() {
    g_last_error = nullptr;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        record_errno(errno);
        return -1;
    }
    return make_nonblocking(fd);
}

int sock_open_udp_bound(const SockAddr& local) {
    int fd = sock_open_udp();
    if (fd < 0) return -1;
    sockaddr_in s = to_native(local);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&s), sizeof s) < 0) {
        record_errno(errno);
        close(fd);
        return -1;
    }
    return fd;
}

int sock_local_port(int socket) {
    sockaddr_in s;
    socklen_t n = sizeof s;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&s), &n) < 0 || n < sizeof s) return 0;
    return ntohs(s.sin_port);
}

int sock_send(int socket, const void* bytes, int length, const SockAddr& to) {
    g_last_error = nullptr;
    // A negative length would turn into a huge size_t in the call below. The error text stays NULL
    // here.
    if (length < 0) return -1;
    sockaddr_in s = to_native(to);
    ssize_t n = sendto(socket, bytes, size_t(length), 0, reinterpret_cast<const sockaddr*>(&s), sizeof s);
    if (n < 0) {
        record_errno(errno);
        return -1;
    }
    return int(n);
}

int sock_recv(int socket, void* buffer, int size, SockAddr* from) {
    g_last_error = nullptr;
    *from = SockAddr();
    if (size < 0) return -1;
    sockaddr_in s;
    std::memset(&s, 0, sizeof s);
    socklen_t n = sizeof s;
    // A datagram longer than size is cut and the rest is lost. A result of 0 is an empty datagram,
    // not a closed connection.
    ssize_t got = recvfrom(socket, buffer, size_t(size), 0, reinterpret_cast<sockaddr*>(&s), &n);
    if (got < 0) {
        record_errno(errno);
        return -1;
    }
    // Without a full IPv4 sender address, *from stays empty with length 0.
    if (n >= sizeof s && s.sin_family == AF_INET) {
        from->length = 16;
        from->family = AF_INET;
        from->port = ntohs(s.sin_port);
        from->address = ntohl(s.sin_addr.s_addr);
    }
    return int(got);
}

void sock_close(int socket) {
    // Accepts the -1 of a failed open.
    if (socket >= 0) close(socket);
}

const char* sock_last_error() { return g_last_error; }

void sock_cleanup() { g_last_error = nullptr; }
