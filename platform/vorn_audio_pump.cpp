/*
 * Feeds a sound sink from a ring of fragments until stop is set, mixing and queueing one a turn,
 * with a wait that holds the queue at the mix-ahead and resets a stuck device.
 */
#include "platform/vorn_audio_pump.h"

#include "platform/vorn_log.h"

#include <algorithm>

int32_t vorn_audio_mixahead(int32_t ms) {
    // 100 ms give 6 fragments (6.4 cut down); 0 ms still gives 1.
    int64_t f = int64_t(ms) * kAudioFragments / 1000;
    return int32_t(std::clamp<int64_t>(f, 1, 32));
}

namespace {

bool drained(const VornAudioPump* p) {
    return p->sink->queued(p->sink->ctx) <= uint32_t(p->mixahead - 1) * uint32_t(p->fragment_bytes);
}

// Waits until the fragment mix-ahead places behind the next one has played.
void wait_for_room(VornAudioPump* p) {
    const VornAudioSink* s = p->sink;
    int64_t since = s->now_ms(s->ctx);
    while (!drained(p) && !p->stop.load()) {
        s->sleep_ms(s->ctx, kAudioPollMs);
        int64_t now = s->now_ms(s->ctx);
        // The time runs from the start of the wait or the last reset, not from the last fragment
        // played.
        if (now - since >= kAudioTimeoutMs) {
            s->reset(s->ctx);
            vorn_log("Audio thread: Timeout on fragment %d\n", int(p->fragments_written));
            since = now;
        }
    }
}

}  // namespace

void vorn_audio_pump_run(VornAudioPump* p) {
    vorn_log("Audio thread begin\n");
    int next = 0;
    while (!p->stop.load()) {
        p->fragments_written++;
        uint8_t* fragment = p->fragments + size_t(next) * size_t(p->fragment_bytes);
        {
            std::lock_guard<std::mutex> g(*p->lock);
            p->mixer->out = fragment;
            vorn_mix_block(p->mixer);
        }
        if (!p->sink->queue(p->sink->ctx, fragment, uint32_t(p->fragment_bytes))) {
            vorn_log("Audio thread: Write error\n");
            p->error.store(1);
        }
        // The sink may still be reading queued fragments; a mix-ahead of at most 32 out of 64
        // keeps the one refilled next out of the queue.
        next = (next + 1) % kAudioFragments;
        if (p->fragments_written >= p->mixahead) wait_for_room(p);
    }
    vorn_log("Audio thread end\n");
    p->stop.store(0);
}
