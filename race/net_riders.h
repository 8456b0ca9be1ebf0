#pragma once
// What the menus and the HUD show of the riders on the game server: their
// slots, pings, numbers, bikes and names as the online client received them,
// made safe to draw (bounded, no colour escapes or control characters).
#include <string>
#include <vector>

struct NetRiderRow {
    int slot;
    int ping_ms;         // the rider's ping, milliseconds (ticks x 1000 / 128, truncated)
    std::string number;  // at most 3 bytes
    std::string bike;    // at most 63 bytes
    std::string name;    // at most 63 bytes
};

// 1 while the client has a socket open (connecting, in a race or leaving).
int net_socket_open();
// 1 while the client has a slot and session on the server (chat can go out).
int net_joined();
// Every slot the server gave a local or remote rider, in slot order; none
// before the first track came.
std::vector<NetRiderRow> net_rider_rows();
// The name a slot's rider sent, made safe; "" when there is none.
std::string net_rider_name(int slot);
// Milliseconds of a tick count, truncated.
int net_ticks_ms(int ticks);
