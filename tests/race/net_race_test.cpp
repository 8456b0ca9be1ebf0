// An online race on the generated default track: the client joins the test
// peer, whose other rider is a recorded path; the race resets with the
// client's slots, the remote rider's bike follows the frames the peer relays,
// and the peer receives the local rider's frames every fourth tick.
#include "race_fixture.h"

#include "bike/bike_frame.h"
#include "bike/bike_step.h"
#include "engine/message_log.h"
#include "race/net_client.h"
#include "support/net_test_peer.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

double g_clock = 50;
double clock_now() { return g_clock; }

// The local rider is moved by hand along +x, 0.25 ft a tick.
float g_local_x = 0, g_local_z = 0, g_local_heading = 0;
void step_local_by_hand(Bike* b, int simulate) {
    if (g_race.control_kind[b->rider_slot] != 0) {
        bike_step(b, simulate);
        return;
    }
    g_local_x += 0.25f;
    race_place_bike(b, g_local_x, g_local_z, g_local_heading);
}

struct OnlineRace : RaceWorld {
    NetTestPeer peer;

    void TearDown() override {
        sock_close(g_net.socket);
        net_reset();
        util_set_message_clock(nullptr);
        RaceWorld::TearDown();
    }
};

TEST_F(OnlineRace, RemoteRiderFollowsItsPathAndTheLocalRiderIsSent) {
    ASSERT_GT(peer.port, 0);
    // An offline race first: the track's hash for the peer, and the other
    // rider's path as frames of a bike put along the start chute.
    reset({kSlotRobot});
    ASSERT_NE(g_race.bikes[0], nullptr);
    std::memcpy(peer.track_hash, g_race.track_hash, 20);
    Vec3f start = frame_pos(0);
    std::vector<BikeFrame> path;
    std::vector<Vec3f> path_pos;
    for (int k = 0; k < 40; k++) {
        race_place_bike(g_race.bikes[0], start.x - 0.5f * float(k), start.z + 1.0f * float(k), 0.3f);
        BikeFrame f;
        bike_frame_encode(g_race.bikes[0], &f);
        path.push_back(f);
        path_pos.push_back(frame_pos(0));
    }

    // The peer's other rider holds slot 0; the client gets slot 1.
    peer.serve = true;
    peer.race_length = 0;
    peer.laps = 2;
    peer.server_tick = 1;
    PeerClient other;
    other.address.length = 16;
    other.address.address = 0x7f000001;
    other.address.port = 9;
    other.slot = 0;
    other.rider_info = "yz250|||||\n7\nOther";
    peer.clients.push_back(other);

    net_hooks_reset();
    g_net_hooks.now = clock_now;
    util_set_message_clock(clock_now);
    g_net.stock_shapes_ok = 1;
    g_net.server_name = "127.0.0.1:" + std::to_string(peer.port);
    for (int i = 0; i < 2000 && g_net.state != kNetStateRacing; i++) {
        g_clock += 1.0 / 128;
        net_tick();
        peer.poll();
    }
    ASSERT_EQ(g_net.state, kNetStateRacing);
    ASSERT_EQ(g_net.own_slot, 1);
    ASSERT_TRUE(g_race_control.online);
    ASSERT_NE(g_race.bikes[0], nullptr) << "the remote rider";
    ASSERT_NE(g_race.bikes[1], nullptr) << "the local rider";
    EXPECT_EQ(g_race.control_kind[0], 1);
    EXPECT_EQ(g_race.control_kind[1], 0);

    Vec3f local = frame_pos(1);
    g_local_x = local.x;
    g_local_z = local.z;
    g_race_ops.step_bike = step_local_by_hand;
    std::vector<float> local_x_at_tick;
    int sent_before = peer.count(11);
    size_t k = 0;
    for (int t = 0; t < 4 * int(path.size()); t++) {
        g_clock += 1.0 / 128;
        if (t % 4 == 0 && k < path.size()) {
            // The other rider's frame k reaches the server, which relays it.
            peer.clients[0].state_tick = peer.server_tick + 1;
            std::memcpy(peer.clients[0].frame, path[k].bytes, sizeof path[k].bytes);
            peer.broadcast_states(4);
        }
        net_tick();
        peer.poll();
        if (t % 4 == 0 && k < path.size()) {
            Vec3f p = frame_pos(0);
            EXPECT_NEAR(p.x, path_pos[k].x, 0.05f) << k;
            EXPECT_NEAR(p.z, path_pos[k].z, 0.05f) << k;
            k++;
        }
        race_tick();
    }
    EXPECT_TRUE(net_rider_state_fresh(0));

    // The local rider went out every fourth tick, and its last frame puts a
    // bike where it stood when it was sent.
    int sent = peer.count(11) - sent_before;
    EXPECT_GE(sent, int(path.size()) - 1);
    EXPECT_LE(sent, int(path.size()) + 1);
    const PeerDatagram* last = peer.last(11);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->bytes.size(), 60u);
    EXPECT_EQ(get_u32(last->bytes, 17) % 4, 0u);
    EXPECT_EQ(get_u32(last->bytes, 1), 1u);
    BikeFrame mine;
    std::memcpy(mine.bytes, last->bytes.data() + 21, 39);
    Vec3f before = frame_pos(1);
    ASSERT_TRUE(bike_frame_decode(g_race.bikes[0], mine, 1));
    Vec3f sent_at = frame_pos(0);
    EXPECT_NEAR(sent_at.z, before.z, 0.2f);
    EXPECT_LT(std::fabs(sent_at.x - before.x), 2.0f) << "sent at most 4 ticks (1 ft) before";
    EXPECT_GT(sent_at.x, local.x + 5) << "the local rider's frames moved along its path";
}

}  // namespace
