#pragma once
// The UDP socket layer of the online client: name resolution with an optional
// port, one non-blocking datagram socket, send to and receive from an address,
// and a readable name for the last socket error (callers put it into their
// messages, "sendto error (%.100s)"). Nothing here logs. IPv4 only.
#include <cstdint>

// An IPv4 address and port, zeroed before it is filled. length is 16 once it
// holds an address (0: none).
struct SockAddr {
    int length = 0;
    uint16_t family = 0;
    uint16_t port = 0;      // host byte order
    uint32_t address = 0;   // host byte order, 127.0.0.1 = 0x7f000001
};

// Two addresses are the same sender when their address and port agree.
bool sock_addr_equal(const SockAddr& a, const SockAddr& b);

// Resolves "HOST" or "HOST:PORT". The text after the last colon is the port
// when it reads as a number (0..65535); otherwise the whole name is the host
// and default_port applies (so an IPv6 literal is not understood). 1 with
// *out filled, 0 when the host cannot be resolved or the port is out of range.
int sock_resolve(SockAddr* out, const char* name, int default_port);
// A non-blocking IPv4 datagram socket; -1 on failure (error text set).
int sock_open_udp();
// The same, bound to the given local address (port 0: the system picks one).
// For test peers that must be reachable; -1 on failure.
int sock_open_udp_bound(const SockAddr& local);
// The local port a socket is bound to; 0 when unknown.
int sock_local_port(int socket);
// Sends one datagram; the byte count, or -1 (error text set).
int sock_send(int socket, const void* bytes, int length, const SockAddr& to);
// Receives one datagram of at most size bytes into buffer, the sender into
// *from; the byte count, or -1 (also when nothing is pending: the error text
// is then NULL).
int sock_recv(int socket, void* buffer, int size, SockAddr* from);
void sock_close(int socket);
// Text of the last socket error (the errno's symbolic name, e.g.
// "ECONNREFUSED"; "EAI_NONAME" for resolver failures), NULL when there is none
// to report: nothing pending or an interrupted call are not errors.
const char* sock_last_error();
// Nothing to release on POSIX; kept so shutdown has one place to call.
void sock_cleanup();
