/*
 * Turns values into the bytes of client datagrams and received bytes back into values. Each packet
 * builder returns a finished NetWriter by value; all but the hello start from head(), which puts
 * type, slot and session in the first 9 bytes, and then append their own fields. The writer drops
 * what does not fit without reporting it, while the reader latches failed, so a caller can read a
 * run of fields and test the flag once at the end.
 */
#include "race/net_packets.h"

#include "engine/rmd160.h"

#include <algorithm>
#include <cstring>

void NetWriter::u8(uint32_t v) {
    // Only the low 8 bits are kept, which lets u16 and u32 pass their values down unmasked. At 480
    // bytes further ones are dropped and length stays put.
    if (length < int(sizeof bytes)) bytes[length++] = uint8_t(v);
}
void NetWriter::u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
}
void NetWriter::u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
}
void NetWriter::raw(const void* p, size_t n) {
    size_t room = sizeof bytes - size_t(length);
    n = std::min(n, room);
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (n) std::memcpy(bytes + length, p, n);
    length += int(n);
}

uint32_t NetReader::u8() {
    if (left() < 1) {
        failed = true;
        return 0;
    }
    return data[at++];
}
uint32_t NetReader::u16() {
    if (left() < 2) {
        failed = true;
        // A short read uses up the remainder: with one byte left, a following u8 fails too instead
        // of returning half a number.
        at = data.size();
        return 0;
    }
    uint32_t v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
    at += 2;
    return v;
}
uint32_t NetReader::u32() {
    if (left() < 4) {
        failed = true;
        at = data.size();
        return 0;
    }
    uint32_t v = 0;
    // Goes from the highest byte down: 01 02 00 00 gives 0x0201, or 513.
    for (int i = 3; i >= 0; i--) v = v << 8 | data[at + size_t(i)];
    at += 4;
    return v;
}
bool NetReader::raw(void* out, size_t n) {
    if (left() < n) {
        failed = true;
        at = data.size();
        return false;
    }
    if (n) std::memcpy(out, data.data() + at, n);
    at += n;
    return true;
}
std::string_view NetReader::rest() {
    // The view points into the datagram's own buffer and is valid only as long as that is. Reading
    // an empty rest does not set failed.
    std::string_view s(reinterpret_cast<const char*>(data.data()) + std::min(at, data.size()), left());
    at = data.size();
    return s;
}

std::string net_rider_info_format(const NetRiderInfo& i, size_t capacity) {
    std::string full = i.model + "|" + i.gear + "|" + i.bike_graphics + "|" + i.wheel_graphics + "|" + i.helmet +
                       "\n" + i.number + "\n" + i.name;
    if (full.size() <= capacity) return full;
    // The short form has no bars, so net_rider_info_parse reads its first line as the model alone
    // and leaves the other four fields empty.
    std::string brief = i.model + "\n" + i.number + "\n" + i.name;
    if (brief.size() > capacity) brief.resize(capacity);
    return brief;
}

NetRiderInfo net_rider_info_parse(std::string_view text) {
    NetRiderInfo info;
    size_t nl = text.find('\n');
    std::string_view first = text.substr(0, nl);
    std::string* fields[] = {&info.model, &info.gear, &info.bike_graphics, &info.wheel_graphics, &info.helmet};
    for (std::string* f : fields) {
        // On the last field find gives npos and substr takes all that is left: "a|b" fills model
        // and gear, then the loop ends. Fields after the fifth are ignored.
        size_t bar = first.find('|');
        *f = std::string(first.substr(0, bar));
        if (bar == std::string_view::npos) break;
        first.remove_prefix(bar + 1);
    }
    if (nl == std::string_view::npos) return info;
    text.remove_prefix(nl + 1);
    nl = text.find('\n');
    // Without a second line feed nl is npos, so the text's size bounds the cut; "1234" becomes
    // "123".
    info.number = std::string(text.substr(0, std::min<size_t>(3, std::min(nl, text.size()))));
    if (nl == std::string_view::npos) return info;
    text.remove_prefix(nl + 1);
    info.name = std::string(text.substr(0, text.find('\n')));
    return info;
}

uint32_t net_password_proof(std::string_view password, uint32_t session) {
    Rmd160Ctx ctx;
    rmd160_init(&ctx);
    rmd160_update(&ctx, password.data(), password.size());
    // Spelled out byte by byte so that the hash does not depend on the machine's byte order.
    uint8_t s[4] = {uint8_t(session), uint8_t(session >> 8), uint8_t(session >> 16), uint8_t(session >> 24)};
    rmd160_update(&ctx, s, 4);
    rmd160_final(&ctx);
    // A digest starting 01 02 03 04 gives 0x01020304, which NetWriter::u32 sends as 04 03 02 01.
    uint32_t proof = uint32_t(ctx.digest[3]) | uint32_t(ctx.digest[2]) << 8 | uint32_t(ctx.digest[1]) << 16 |
                     uint32_t(ctx.digest[0]) << 24;
    // The digest is of the secret: it goes no further than this value.
    std::memset(&ctx, 0, sizeof ctx);
    return proof;
}

namespace {
NetWriter head(uint8_t type, uint32_t slot, uint32_t session) {
    NetWriter w;
    w.u8(type);
    w.u32(slot);
    w.u32(session);
    return w;
}
}  // namespace

NetWriter net_packet_hello(bool has_password) {
    NetWriter w;
    w.u8(kNetHello);
    w.u8(has_password ? 1 : 0);
    // Three zero bytes and a zero word follow the flag, so the version starts at byte 9, where the
    // fields after head() start in the other packets.
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u32(0);
    w.u32(kNetClientVersion);
    return w;
}

NetWriter net_packet_client_info(uint32_t slot, uint32_t session, uint32_t proof, uint32_t nonce, std::string_view info) {
    NetWriter w = head(kNetClientInfo, slot, session);
    w.u32(proof);
    w.u32(0);
    w.u32(nonce);
    for (int i = 0; i < 5; i++) w.u32(0);
    w.raw(info.data(), std::min(info.size(), size_t(kNetReliablePayload)));
    return w;
}

NetWriter net_packet_race(uint8_t type, uint32_t slot, uint32_t session, uint32_t race_id) {
    NetWriter w = head(type, slot, session);
    w.u32(race_id);
    return w;
}

NetWriter net_packet_bike_ack(uint32_t slot, uint32_t session, uint32_t race_id, uint32_t last_rider) {
    NetWriter w = net_packet_race(kNetBikeAck, slot, session, race_id);
    w.u32(last_rider);
    return w;
}

NetWriter net_packet_state(uint32_t slot, uint32_t session, uint32_t race_id, uint32_t server_tick, uint32_t tick,
                           const uint8_t frame[39]) {
    NetWriter w = net_packet_race(kNetState, slot, session, race_id);
    w.u32(server_tick);
    w.u32(tick);
    // The array parameter is really a pointer, so the caller must supply 39 readable bytes; the
    // datagram is then 9 + 12 + 39 = 60 bytes.
    w.raw(frame, 39);
    return w;
}

NetWriter net_packet_disconnect(uint32_t slot, uint32_t session) { return head(kNetDisconnect, slot, session); }

NetWriter net_packet_reliable(uint32_t slot, uint32_t session, uint32_t sequence, uint8_t kind, std::span<const uint8_t> payload) {
    NetWriter w = head(kNetReliable, slot, session);
    w.u32(sequence);
    w.u8(kind);
    // The header is 9 + 4 + 1 = 14 bytes, so a full payload of 466 exactly fills the writer's 480;
    // a longer one is cut.
    w.raw(payload.data(), std::min(payload.size(), size_t(kNetReliablePayload)));
    return w;
}

NetWriter net_packet_ack(uint32_t slot, uint32_t session, uint32_t sequence) {
    NetWriter w = head(kNetAck, slot, session);
    w.u32(sequence);
    return w;
}
