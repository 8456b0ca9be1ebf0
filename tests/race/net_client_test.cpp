/*
 * Runs the network client against a test peer on the loopback address and checks both the
 * datagrams it sends and the state, slots and messages it ends up with. Time comes from g_clock,
 * which moves only when a test advances it, so repeats and lags are tested without waiting. A
 * typical test calls step to let the client act and the peer read, from_peer to send an answer,
 * and step again to have that answer handled. The helpers greet and to_ready play this exchange up
 * to a fixed point of the handshake. The NetPackets tests need no socket and call the packet
 * functions directly.
 */
#include "engine/message_log.h"
#include "race/net_client.h"
#include "support/net_test_peer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Seconds, shared by the client and the message log. Nothing sets it back between tests, so tests
// must rely on differences and not on the absolute value.
double g_clock = 100.25;
double clock_now() { return g_clock; }
int g_starts = 0;
void count_start() { g_starts++; }
uint8_t g_loaded_hash[20];
const uint8_t* loaded_hash() { return g_loaded_hash; }
int known_track(const char* f) { return std::strcmp(f, "rabbithill") == 0; }

using Bytes = std::vector<uint8_t>;

// Starts a datagram as the peer sends it: the type byte, then one little-endian 32-bit value. The
// client's own datagrams after the hello differ, as slot and session follow the type, so their
// payload starts at byte 9 instead of byte 1.
Bytes head(uint8_t type, uint32_t a) {
    Bytes p{type};
    put_u32(&p, a);
    return p;
}

// Searches the five visible lines for an exact match, so a trailing newline in the expected text
// counts.
bool shown(const std::string& text) {
    for (int k = 0; k < 5; k++)
        if (text == util_visible_message(k)) return true;
    return false;
}

class NetClient : public ::testing::Test {
protected:
    NetTestPeer peer;

    void SetUp() override {
        ASSERT_GT(peer.port, 0);
        // TrackErrorsEndTheSession and FakeLossAndLag call TearDown and SetUp by hand while the
        // peer lives on. With the old log kept, client_address would still return the address of
        // the previous client's socket.
        peer.log.clear();
        g_net = NetClientState();
        g_net.stock_shapes_ok = 1;
        g_net.server_name = "127.0.0.1:" + std::to_string(peer.port);
        g_net_hooks.now = clock_now;
        g_net_hooks.start_race = count_start;
        g_net_hooks.track_known = known_track;
        g_net_hooks.track_hash = loaded_hash;
        // Both sides start with the same hash of twenty 7s, which is also the default in
        // track_info, so a test gets a mismatch just by passing another byte.
        std::memset(g_loaded_hash, 7, 20);
        std::memset(peer.track_hash, 7, 20);
        util_set_message_clock(clock_now);
        util_clear_messages();
        g_starts = 0;
    }
    void TearDown() override {
        // The handle is read from g_net, so it has to be closed before net_reset.
        sock_close(g_net.socket);
        net_reset();
        net_hooks_reset();
        util_set_message_clock(nullptr);
    }
    // One client step dt seconds later, then the peer reads what came.
    void step(double dt = 1.0 / 128) {
        // The clock moves first, so a repeat that falls due at the new time goes out in this
        // net_tick and is in the peer's log when step returns. A datagram sent with from_peer
        // waits for the next step.
        g_clock += dt;
        net_tick();
        peer.poll();
    }
    void from_peer(const Bytes& b) { peer.send(client_address(), b); }
    // The client's port is known only from what it sent, so a step must have delivered a datagram
    // first; on an empty log at() throws.
    SockAddr client_address() const { return peer.log.at(0).from; }
    // Hello answered: the client is in state 3 with slot 4.
    void greet(int protocol = 6) {
        // The first step sends the hello that gives the peer an address to answer, the second one
        // handles the answer. A protocol other than 6 makes the client disconnect instead.
        step();
        from_peer([&] {
            Bytes p = head(2, 4);
            put_u32(&p, 0xabcdef01u);
            put_u32(&p, uint32_t(protocol));
            return p;
        }());
        step();
    }
    // Announces race 9. The later messages of the handshake have to name the same race id.
    Bytes track_info(const std::string& folder, uint8_t hash_byte = 7) {
        Bytes p = head(4, 9);
        put_u32(&p, 0);
        put_u32(&p, 3);
        put_u32(&p, 1800);
        p.insert(p.end(), 20, hash_byte);
        put_text(&p, folder);
        return p;
    }
    // Through track info, one rider and the start: the client is in state 9.
    void to_ready() {
        greet();
        from_peer(track_info("rabbithill"));
        step();
        Bytes r = head(6, 9);
        put_u32(&r, 2);
        put_text(&r, "yz250|gear|gfx|wheel|helm\n17\nAnna");
        from_peer(r);
        step();
        Bytes s = head(8, 9);
        put_u32(&s, 1);
        put_text(&s, "cr125\n5\nMe");
        from_peer(s);
        step();
    }
};

TEST(NetPackets, ProofIsTheDigestOfPasswordAndSessionByteThreeFirst) {
    // RIPEMD-160("message digest") = 5d0689ef...; the session supplies "gest".
    uint32_t session = uint32_t('g') | uint32_t('e') << 8 | uint32_t('s') << 16 | uint32_t('t') << 24;
    // The session's bytes in memory order spell "gest", so password and session together make
    // "message digest". The proof sits after type, slot and session, at 1 + 4 + 4 = 9. Its low
    // byte goes out first, and that is the digest's fourth byte, 0xef; the digest's first byte,
    // 0x5d, comes last.
    NetWriter w = net_packet_client_info(4, session, net_password_proof("message di", session), 0, "");
    EXPECT_EQ(w.bytes[9], 0xef);
    EXPECT_EQ(w.bytes[10], 0x89);
    EXPECT_EQ(w.bytes[11], 0x06);
    EXPECT_EQ(w.bytes[12], 0x5d);
}

TEST(NetPackets, RiderInfoTextRoundTripsAndFallsBackToTheShortForm) {
    NetRiderInfo i{"yz250", "gear", "gfx", "wheel", "helm", "17", "Anna"};
    EXPECT_EQ(net_rider_info_format(i, 466), "yz250|gear|gfx|wheel|helm\n17\nAnna");
    // The full text has 33 characters and does not fit in 20, so gear, graphics, wheel and helmet
    // are left out; the remaining 13 characters fit.
    EXPECT_EQ(net_rider_info_format(i, 20), "yz250\n17\nAnna");
    struct Case {
        const char* text;
        NetRiderInfo want;
    } cases[] = {
        {"yz250|gear|gfx|wheel|helm\n17\nAnna", i},
        {"yz250\n1234\nBo\nextra", {"yz250", "", "", "", "", "123", "Bo"}},
        {"a|b", {"a", "b", "", "", "", "", ""}},
        {"", {}},
    };
    // Parsing cuts the number to three characters ("1234" gives "123"), ignores a fourth line and
    // leaves missing parts empty.
    for (const Case& c : cases) {
        NetRiderInfo got = net_rider_info_parse(c.text);
        EXPECT_EQ(got.model, c.want.model) << c.text;
        EXPECT_EQ(got.gear, c.want.gear) << c.text;
        EXPECT_EQ(got.helmet, c.want.helmet) << c.text;
        EXPECT_EQ(got.number, c.want.number) << c.text;
        EXPECT_EQ(got.name, c.want.name) << c.text;
    }
}

TEST_F(NetClient, HandshakeIsByteExactAndRepeatsEverySecond) {
    g_net.password = "pw";
    step();
    ASSERT_EQ(peer.count(0), 1);
    EXPECT_EQ(peer.log[0].bytes, (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}));
    EXPECT_TRUE(shown("Contacting server\n"));
    // The steps add up to 0.5 s and then 1.1 s after the first hello, so only the second one
    // passes the one-second repeat.
    step(0.5);
    EXPECT_EQ(peer.count(0), 1);
    step(0.6);
    EXPECT_EQ(peer.count(0), 2);

    Bytes reply = head(2, 4);
    put_u32(&reply, 0x01020304u);
    put_u32(&reply, 6);
    from_peer(reply);
    step();
    ASSERT_EQ(g_net.state, kNetStateClientInfo);
    const PeerDatagram* info = peer.last(3);
    ASSERT_NE(info, nullptr);
    Bytes want{3, 4, 0, 0, 0, 4, 3, 2, 1};
    put_u32(&want, net_password_proof("pw", 0x01020304u));
    put_u32(&want, 0);
    put_u32(&want, g_net.nonce);
    want.insert(want.end(), 20, 0);
    ASSERT_GE(info->bytes.size(), want.size());
    // Only the fixed part is compared, since the datagram may go on after it.
    EXPECT_EQ(Bytes(info->bytes.begin(), info->bytes.begin() + long(want.size())), want);
    EXPECT_TRUE(g_net.password.empty()) << "the password is wiped once the proof is made";
    // The password is already gone here, so the repeat can match only because the client kept the
    // proof itself.
    step(1.01);
    EXPECT_EQ(peer.count(3), 2);
    EXPECT_EQ(get_u32(peer.last(3)->bytes, 9), get_u32(info->bytes, 9)) << "the repeat carries the same proof";

    from_peer(track_info("rabbithill"));
    step();
    EXPECT_EQ(g_net.state, kNetStateTrackAck);
    step(1.01);
    EXPECT_EQ(peer.last(5)->bytes, (Bytes{5, 4, 0, 0, 0, 4, 3, 2, 1, 9, 0, 0, 0}));

    Bytes rider = head(6, 9);
    put_u32(&rider, 2);
    put_text(&rider, "yz250\n17\nAnna");
    from_peer(rider);
    step();
    // A rider is acknowledged by its own index, here 2, after the race id.
    EXPECT_EQ(peer.last(7)->bytes, (Bytes{7, 4, 0, 0, 0, 4, 3, 2, 1, 9, 0, 0, 0, 2, 0, 0, 0}));
    Bytes older = head(6, 9);
    put_u32(&older, 1);
    put_text(&older, "old\n1\nX");
    from_peer(older);
    step();
    EXPECT_EQ(g_net.last_rider, 2) << "an index not above the last one is dropped";

    Bytes start = head(8, 9);
    put_u32(&start, 3);
    put_text(&start, "cr125\n5\nMe");
    from_peer(start);
    step();
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(g_net.grid, 3);
    EXPECT_EQ(g_net.state, kNetStateReady);
    // Slot 4 came with the hello's answer and slot 2 from the rider message; the start does not
    // name either of them.
    EXPECT_EQ(net_slot_kinds()[4], kSlotLocalHuman);
    EXPECT_EQ(net_slot_kinds()[2], kSlotRemote);
    step(1.01);
    EXPECT_EQ(peer.last(9)->bytes, (Bytes{9, 4, 0, 0, 0, 4, 3, 2, 1, 9, 0, 0, 0}));

    Bytes time = head(10, 9);
    put_u32(&time, 5000);
    put_u32(&time, 0);
    from_peer(time);
    step();
    EXPECT_EQ(g_net.state, kNetStateRacing);
    EXPECT_TRUE(shown("3 laps"));
    // The first time message sets the estimate to the server's tick as it stands; from then on
    // each net_tick adds one.
    EXPECT_EQ(g_net.estimated_server_tick, 5000);
    step();
    EXPECT_EQ(g_net.estimated_server_tick, 5001) << "it runs on with the ticks";

    step(1.01);
    net_disconnect_request();
    step(1.01);
    EXPECT_EQ(peer.last(15)->bytes, (Bytes{15, 4, 0, 0, 0, 4, 3, 2, 1}));
    // The bare type byte is enough as the server's answer; it closes the socket and clears the
    // server name.
    from_peer({15});
    step();
    EXPECT_EQ(g_net.socket, -1);
    EXPECT_TRUE(g_net.server_name.empty());
}

TEST_F(NetClient, WrongProtocolVersionEndsTheSession) {
    greet(5);
    EXPECT_EQ(g_net.state, kNetStateDisconnecting);
    EXPECT_TRUE(shown("Server version does not match client version\n"));
    EXPECT_EQ(peer.last(15)->bytes.size(), 9u) << "the disconnect goes out at once";
}

TEST_F(NetClient, TrackErrorsEndTheSession) {
    struct Case {
        const char* folder;
        uint8_t hash;
        const char* message;
    } cases[] = {
        {"../../etc", 7, "Can't find track '../../etc'\n"},
        {"nowhere", 7, "Can't find track 'nowhere'\n"},
        {"rabbithill", 8, "Client track modified - does not match server's track (rabbithill)\n"},
    };
    for (const Case& c : cases) {
        // Each case needs a client that has not yet begun a session, so the fixture is rebuilt
        // inside the loop.
        TearDown();
        SetUp();
        peer.log.clear();
        greet();
        from_peer(track_info(c.folder, c.hash));
        step();
        // The error may show on the track info or only once the start arrives, and the test
        // accepts both: a client still acknowledging the track gets a start message before the
        // check.
        if (g_net.state == kNetStateTrackAck) {
            Bytes s = head(8, 9);
            put_u32(&s, 0);
            from_peer(s);
            step();
        }
        EXPECT_EQ(g_net.state, kNetStateDisconnecting) << c.folder;
        EXPECT_TRUE(shown(c.message)) << c.message;
    }
}

TEST_F(NetClient, ReliableMessagesAreHandledOnceAndInOrder) {
    greet();
    auto chat = [&](uint32_t seq, const char* text) {
        Bytes p = head(17, seq);
        p.push_back(19);
        put_text(&p, text);
        from_peer(p);
    };
    // Drops the lines from the handshake, so that the chat lines checked below begin at index 0.
    util_clear_messages();
    chat(0, "zero");
    // Number 2 arrives before 1 and must not be shown yet. After 1, 1 and 2 follow, each text is
    // visible once and in order.
    chat(2, "two");
    step();
    EXPECT_TRUE(shown("zero"));
    EXPECT_FALSE(shown("two"));
    chat(1, "one");
    chat(1, "one");
    chat(2, "two");
    step();
    EXPECT_STREQ(util_visible_message(0), "zero");
    EXPECT_STREQ(util_visible_message(1), "one");
    EXPECT_STREQ(util_visible_message(2), "two");
    EXPECT_STREQ(util_visible_message(3), "");
    // The five are 0, the early 2, 1, its duplicate and the second 2.
    EXPECT_EQ(peer.count(18), 5) << "every copy is acknowledged";
    EXPECT_EQ(g_net.expected_sequence, 3u);
    EXPECT_EQ(get_u32(peer.last(18)->bytes, 9), 2u);
}

TEST_F(NetClient, ReliableSendIsResentEveryHalfSecondUntilAcknowledged) {
    greet();
    net_send_chat("hi");
    net_send_chat("again");
    step();
    ASSERT_EQ(peer.count(17), 1) << "only the head is in flight";
    // After the nine bytes of type, slot and session come the sequence number 0, the inner type 19
    // for chat and the text without a terminator.
    Bytes want{17, 4, 0, 0, 0, 1, 0xef, 0xcd, 0xab, 0, 0, 0, 0, 19, 'h', 'i'};
    EXPECT_EQ(peer.last(17)->bytes, want);
    step(0.4);
    EXPECT_EQ(peer.count(17), 1);
    step(0.2);
    EXPECT_EQ(peer.count(17), 2);
    // The acknowledgment frees the queue's head, and the second chat goes out in the same step
    // without waiting for the half second.
    from_peer(head(18, 0));
    step();
    EXPECT_EQ(peer.count(17), 3);
    EXPECT_EQ(peer.last(17)->bytes[9], 1) << "the next one follows the acknowledgment";
}

TEST_F(NetClient, FakeLossAndLag) {
    // The hello must still reach the peer, or greet would have no address to answer, so what is
    // lost here is the incoming side.
    g_net.fake_loss = 100;
    greet();
    EXPECT_EQ(g_net.state, kNetStateHello) << "loss 100 lets nothing through";

    TearDown();
    SetUp();
    g_net.fake_lag = 1.0f;
    greet();
    EXPECT_EQ(g_net.state, kNetStateHello);
    // The answer came in at greet's last step. It is still held 0.9 s later and let through at 1.1
    // s.
    step(0.9);
    EXPECT_EQ(g_net.state, kNetStateHello);
    step(0.2);
    EXPECT_EQ(g_net.state, kNetStateClientInfo) << "held for a second";
}

TEST_F(NetClient, HostileDatagramsChangeNothing) {
    to_ready();
    ASSERT_EQ(g_net.state, kNetStateReady);
    // Builds a state message whose count is independent of the records that follow, 2 + 2 + 4 + 39
    // = 47 bytes each.
    auto state = [](uint32_t count, int records) {
        Bytes p = head(11, 9);
        put_u32(&p, 100);
        put_u32(&p, 0);
        put_u32(&p, count);
        for (int k = 0; k < records; k++) {
            put_u16(&p, k == 0 ? 1 : 500);
            put_u16(&p, 0);
            put_u32(&p, 50);
            p.insert(p.end(), 39, 0);
        }
        return p;
    };
    // Datagrams that end before their fields do, rider indexes 500, -5 and 200, a type 99 and a
    // time message for race 8 while race 9 is current. None may move the state, the slot or the
    // race id.
    std::vector<Bytes> cases = {
        {}, {2}, {4, 9, 0}, head(6, 9), {8, 9, 0, 0, 0, 0xff}, {17, 1}, {18},
        [] { Bytes p = head(6, 9); put_u32(&p, 500); return p; }(),
        [] { Bytes p = head(6, 9); put_u32(&p, uint32_t(-5)); return p; }(),
        [] { Bytes p = head(6, 9); put_u32(&p, 200); return p; }(),
        [] { Bytes p = head(14, 3); return p; }(),
        head(13, 1), {99, 1, 2}, head(10, 8),
    };
    for (const Bytes& b : cases) {
        from_peer(b);
        step();
        EXPECT_EQ(g_net.state, kNetStateReady) << b.size();
        EXPECT_EQ(g_net.own_slot, 4);
        EXPECT_EQ(g_net.race_id, 9);
    }
    // The count claims 1000 records where two follow. The client reports the shortage, yet the
    // message still takes it from ready to racing.
    from_peer(state(1000, 2));
    step();
    EXPECT_TRUE(shown("State packet too small"));
    EXPECT_EQ(g_net.state, kNetStateRacing);

    // From another address nothing counts, not even a disconnect.
    NetTestPeer stranger;
    stranger.send(client_address(), {15});
    step();
    EXPECT_EQ(g_net.state, kNetStateRacing);
    EXPECT_GE(g_net.socket, 0);
}

TEST_F(NetClient, GateTimesFromTheServerAreBoundedAndNeedABike) {
    to_ready();
    Bytes p = head(17, 0);
    p.push_back(21);
    put_u32(&p, 9);
    put_u32(&p, 3);
    // Index 2 is the rider that to_ready announced, -1 and 200 lie outside the slots, and no slot
    // has a bike. The message must still be consumed, or the sequence would stay at 0 and block
    // those after it.
    for (int32_t r : {2, -1, 200}) {
        put_u32(&p, uint32_t(r));
        put_u32(&p, 0x7fffffff);
        put_u32(&p, 400);
    }
    from_peer(p);
    step();
    EXPECT_EQ(g_net.expected_sequence, 1u) << "handled without a bike in any slot";
}

TEST_F(NetClient, ServerCommands) {
    net_server_command("off_course_bias 22.5");
    net_server_command("off_course_scale 3");
    // A longer word that merely begins with a command's name must not match, so the scale stays 3.
    net_server_command("off_course_scalex 9");
    EXPECT_FLOAT_EQ(g_net.off_course_bias, 22.5f);
    EXPECT_FLOAT_EQ(g_net.off_course_scale, 3.0f);
    g_net.send_open = g_net.send_ready = 1;
    // Leading spaces are skipped and the words after the command do not matter.
    net_server_command("  senddenied now");
    EXPECT_EQ(g_net.send_open, 0);
    EXPECT_TRUE(shown("Send file denied"));
    net_server_command("no_arcade");
    EXPECT_EQ(g_net.no_arcade, 1);
}

TEST_F(NetClient, TestPeerTakesTheClientToTheRace) {
    // From here the peer answers by itself as the server. The loop's limit of 400 steps, 8 s on
    // the test clock, ends the test if the race never comes.
    peer.serve = true;
    for (int i = 0; i < 400 && g_net.state != kNetStateRacing; i++) step(0.02);
    ASSERT_EQ(g_net.state, kNetStateRacing);
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(g_net.grid, 0);
}

}  // namespace

namespace {

// The peer served in real time: chat goes to every client under the sender's
// name (resent until acknowledged), and a restart request takes the client
// through the next race's track, riders and start.
TEST_F(NetClient, TestPeerRelaysChatAndServesARestart) {
    peer.serve = true;
    NetTestPeer watcher;  // a second client that only said hello
    // The watcher says hello before the client's first tick, so the client under test gets slot 1
    // and is clients[1] below.
    watcher.send(peer.address, {0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0});
    // Used in place of step because the peer needs the clock for its own resends and the watcher
    // has to be read too. run(0.02) is a single tick.
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.02) {
            g_clock += 0.02;
            net_tick();
            peer.step(g_clock);
            watcher.poll();
        }
    };
    for (int i = 0; i < 400 && g_net.state != kNetStateRacing; i++) run(0.02);
    ASSERT_EQ(g_net.state, kNetStateRacing);
    ASSERT_EQ(g_net.own_slot, 1);
    EXPECT_GE(peer.clock_start, 0) << "the clock runs once every rider is ready";

    net_send_chat("hello there");
    run(1.2);
    ASSERT_EQ(peer.clients.size(), 2u);
    EXPECT_EQ(peer.clients[1].chat, std::vector<std::string>{"hello there"});
    EXPECT_TRUE(peer.clients[1].out.empty()) << "the client acknowledged the relayed chat";
    bool seen = false;
    for (int k = 0; k < 5; k++) {
        std::string m = util_visible_message(k);
        // ": hello there" has 13 characters, and the line must be longer, so a name has to stand
        // before the colon.
        seen = seen || (m.size() > 13 && m.compare(m.size() - 13, 13, ": hello there") == 0);
    }
    EXPECT_TRUE(seen) << "the sender sees its own line under its name";
    const PeerDatagram* relayed = watcher.last(17);
    ASSERT_NE(relayed, nullptr);
    // The peer's reliable message has no slot or session: type and sequence take 5 bytes, the
    // inner type is byte 5 and the text starts at 6.
    EXPECT_EQ(relayed->bytes[5], 19);
    std::string text(relayed->bytes.begin() + 6, relayed->bytes.end());
    EXPECT_NE(text.find(": hello there"), std::string::npos) << text;
    // The watcher never acknowledges, so within the 1.2 s its copy is sent again.
    EXPECT_GE(watcher.count(17), 2) << "resent every 0.5 s while not acknowledged";

    net_restart_request();
    // The client is still racing when the restart is requested, so the state alone would end the
    // loop at once; the new race id shows that the next race was reached.
    for (int i = 0; i < 400 && !(g_net.state == kNetStateRacing && g_net.race_id == 2); i++) run(0.02);
    EXPECT_EQ(peer.restarts, 1);
    EXPECT_EQ(g_net.race_id, 2);
    EXPECT_EQ(g_net.state, kNetStateRacing);
    EXPECT_EQ(g_starts, 2) << "the next race was started";
}

}  // namespace
