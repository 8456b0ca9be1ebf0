#pragma once
// Test tooling: the test peer serving the generated default track, for tests
// that race game processes on it. Header only, like track_probe.h: a test
// program that includes it links the race library.
#include "support/net_two_games.h"
#include "support/track_probe.h"

#include <string>
#include <vector>

// Loads the default track in this process for its hash (and its square),
// then starts net's peer for it with these further options. The probe (ok
// false with the reason in *why when either step fails).
inline TrackProbe net_start_on_default_track(NetTwoGames* net, const std::vector<std::string>& options,
                                             std::string* why) {
    TempDir probe_home;
    TrackProbe track = probe_default_track(SKARVO_GAME_DIR, probe_home.path());
    if (!track.ok) {
        *why = "the default track does not load";
        return track;
    }
    track.ok = net->start_peer(track.hash_hex, options, why);
    return track;
}
