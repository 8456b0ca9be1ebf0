/*
 * Resolves host names with an optional port, then sends a datagram between two UDP sockets on the
 * loopback address. The second test also separates the two meanings of -1: nothing to read leaves
 * no error text, while a bad socket does.
 */
#include "platform/vorn_sock.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Sock, ResolvesHostAndOptionalPort) {
    struct Case {
        const char* name;
        int ok;
        int port;
    } cases[] = {
        {"127.0.0.1", 1, 19800},
        {"127.0.0.1:4000", 1, 4000},
        {"localhost:81", 1, 81},
        {"127.0.0.1:x", 0, 0},       // the whole name is the host then
        {"127.0.0.1:70000", 0, 0},
        {"::1", 0, 0},               // the last colon splits off a port
        {"no.such.host.invalid", 0, 0},
    };
    for (const Case& c : cases) {
        SockAddr a;
        EXPECT_EQ(sock_resolve(&a, c.name, 19800), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(a.length, 16) << c.name;
        EXPECT_EQ(a.address, 0x7f000001u) << c.name;
        EXPECT_EQ(a.port, c.port) << c.name;
    }
}

TEST(Sock, DatagramsTravelAndAnEmptySocketIsNoError) {
    SockAddr local;
    local.length = 16;
    local.address = 0x7f000001;
    int server = sock_open_udp_bound(local);
    int client = sock_open_udp();
    ASSERT_GE(server, 0);
    ASSERT_GE(client, 0);
    SockAddr to;
    // The server's port is asked for at run time, so the test depends on no fixed port.
    ASSERT_EQ(sock_resolve(&to, ("127.0.0.1:" + std::to_string(sock_local_port(server))).c_str(), 1), 1);

    uint8_t buf[64];
    SockAddr from;
    // Nothing has been sent yet, so this call must return at once instead of waiting.
    EXPECT_EQ(sock_recv(server, buf, sizeof buf, &from), -1);
    EXPECT_EQ(sock_last_error(), nullptr);

    EXPECT_EQ(sock_send(client, "abc", 3, to), 3);
    EXPECT_EQ(sock_recv(server, buf, sizeof buf, &from), 3);
    EXPECT_EQ(std::memcmp(buf, "abc", 3), 0);
    EXPECT_EQ(from.address, 0x7f000001u);
    EXPECT_EQ(int(from.port), sock_local_port(client));

    EXPECT_EQ(sock_send(-1, "abc", 3, to), -1);
    EXPECT_STREQ(sock_last_error(), "EBADF");
    sock_close(server);
    sock_close(client);
}
