#pragma once
// The online protocol's byte layouts: every client datagram built field by
// field (little-endian, byte 0 the type), bounded readers for the server's,
// the rider-info text and the password proof. No state, no socket.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr int kNetDefaultPort = 19800;
constexpr int kNetClientVersion = 16;
constexpr int kNetProtocolVersion = 6;
constexpr int kNetMaxDatagram = 1023;       // bytes read per datagram
constexpr int kNetReliableHeader = 14;
constexpr int kNetReliablePayload = 466;    // at most, after the header
constexpr int kNetStateRecordBytes = 47;

// Datagram types (byte 0).
enum NetPacket : uint8_t {
    kNetHello = 0, kNetFull = 1, kNetHelloReply = 2, kNetClientInfo = 3, kNetTrackInfo = 4,
    kNetTrackAck = 5, kNetRiderInfo = 6, kNetBikeAck = 7, kNetStart = 8, kNetReady = 9,
    kNetTime = 10, kNetState = 11, kNetValue = 13, kNetRestart = 14, kNetDisconnect = 15,
    kNetText = 16, kNetReliable = 17, kNetAck = 18,
};
// Restart request (client) shares type 13 with the server's value packet.
constexpr uint8_t kNetRestartRequest = 13;

// Reliable subtypes.
enum NetReliableKind : uint8_t {
    kNetRelRiderInfo = 3, kNetRelChat = 19, kNetRelGateTimes = 21, kNetRelCommand = 24,
};

// A rider's texts as they travel: model|gear|bike graphics|wheel graphics|helmet,
// number (at most 3 characters), name.
struct NetRiderInfo {
    std::string model, gear, bike_graphics, wheel_graphics, helmet, number, name;
};

// "%s|%s|%s|%s|%s\n%s\n%s"; when that is longer than capacity bytes, the short
// form "%s\n%s\n%s" (model, number, name), cut at capacity.
std::string net_rider_info_format(const NetRiderInfo& info, size_t capacity);
// The first line's "|"-separated fields (missing ones stay empty), the second
// line's first 3 characters, the third line (up to a further line feed).
NetRiderInfo net_rider_info_parse(std::string_view text);

// The first four bytes of RIPEMD-160(password + session little-endian), the
// digest's byte 3 first (so its byte 3 is the proof's lowest byte on the wire).
uint32_t net_password_proof(std::string_view password, uint32_t session);

// A datagram being built: bytes appended little-endian, never past its room.
struct NetWriter {
    uint8_t bytes[480];
    int length = 0;
    void u8(uint32_t v);
    void u16(uint32_t v);
    void u32(uint32_t v);
    void raw(const void* p, size_t n);
    std::span<const uint8_t> view() const { return {bytes, size_t(length)}; }
};

// A datagram being read: each read is bounded by what is left; a short read
// gives 0 and marks the reader failed.
struct NetReader {
    std::span<const uint8_t> data;
    size_t at = 0;
    bool failed = false;
    uint32_t u8();
    uint32_t u16();
    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    // n bytes out, or nothing (failed) when fewer are left.
    bool raw(void* out, size_t n);
    std::string_view rest();
    size_t left() const { return at < data.size() ? data.size() - at : 0; }
};

// Client datagrams. `slot` and `session` are the server's.
NetWriter net_packet_hello(bool has_password);
NetWriter net_packet_client_info(uint32_t slot, uint32_t session, uint32_t proof, uint32_t nonce, std::string_view info);
NetWriter net_packet_race(uint8_t type, uint32_t slot, uint32_t session, uint32_t race_id);  // 5, 9, 14; 13 with 1
NetWriter net_packet_bike_ack(uint32_t slot, uint32_t session, uint32_t race_id, uint32_t last_rider);
NetWriter net_packet_state(uint32_t slot, uint32_t session, uint32_t race_id, uint32_t server_tick, uint32_t tick,
                           const uint8_t frame[39]);
NetWriter net_packet_disconnect(uint32_t slot, uint32_t session);
NetWriter net_packet_reliable(uint32_t slot, uint32_t session, uint32_t sequence, uint8_t kind, std::span<const uint8_t> payload);
NetWriter net_packet_ack(uint32_t slot, uint32_t session, uint32_t sequence);

// The 15-bit generator the simulated loss draws from: x = x * 214013 + 2531011,
// (x >> 16) & 0x7fff; seeded with 1.
struct NetRand15 {
    uint32_t x = 1;
    int next() {
        x = x * 214013u + 2531011u;
        return int((x >> 16) & 0x7fff);
    }
};
