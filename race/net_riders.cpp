/*
 * Reads the client's slot table in g_net and hands out copies of its texts, passed through
 * font_plain_text. Both lookups go through listed(), which turns away indexes out of range, a
 * table not there yet and slots of other kinds.
 */
#include "race/net_riders.h"

#include "engine/font.h"
#include "engine/settings.h"
#include "race/net_client.h"

namespace {

bool listed(int slot) {
    if (slot < 0 || slot >= kRiderSlots || !g_net.slots) return false;
    const RiderSlotKind k = g_net.slots[slot].kind;
    return k == kSlotLocalHuman || k == kSlotRemote;
}

}  // namespace

int net_socket_open() { return g_net.socket >= 0; }

int net_joined() { return g_net.socket >= 0 && g_net.own_slot >= 0 && g_net.own_slot < kRiderSlots; }

// Widened to 64 bits so the product cannot overflow; 10 ticks give 10000 / 128 = 78.
int net_ticks_ms(int ticks) { return int(int64_t(ticks) * 1000 / 128); }

std::vector<NetRiderRow> net_rider_rows() {
    std::vector<NetRiderRow> rows;
    for (int s = 0; s < kRiderSlots; s++) {
        if (!listed(s)) continue;
        const NetSlot& n = g_net.slots[s];
        rows.push_back({s, net_ticks_ms(n.ping), font_plain_text(n.info.number, kRiderNumberChars),
                        font_plain_text(n.info.model, kRiderNameChars), font_plain_text(n.info.name, kRiderNameChars)});
    }
    return rows;
}

std::string net_rider_name(int slot) {
    return listed(slot) ? font_plain_text(g_net.slots[slot].info.name, kRiderNameChars) : std::string();
}
