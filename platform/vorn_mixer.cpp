/*
 * Mixes voices into output blocks by walking lists of channel nodes, one list per channel and
 * level. Making a voice resamples its data once; play, stop and the setters then change only its
 * settings, flags and list places. vorn_mix_block moves the cursors, sums the samples and takes
 * ended voices out, with kVoiceFinished carrying the news from node_mix to its later pass. A
 * linked node must sit in the list its level names, so a level changes only while the voice is
 * unlinked.
 */
#include "platform/vorn_mixer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// One whole frame in the 31-bit fraction, so bit 31 of a sum of two fractions is the carry into
// the position.
constexpr uint32_t kFracOne = 0x80000000u;
constexpr uint32_t kFracMask = kFracOne - 1;

// For every level a table of what each sample byte adds: the distance from the
// middle line less one, scaled by level / 32, so 127, 128 and 129 add nothing.
struct VolumeTables {
    int16_t t[kMixLevels][256];
    VolumeTables() {
        for (int level = 0; level < kMixLevels; level++)
            for (int k = 0; k < 256; k++) {
                int d = k - 128;
                // At level 31 byte 255 gives 126 * 31 / 32 = 122, and byte 0 gives -(127 * 31 /
                // 32) = -123.
                int mag = d == 0 ? 0 : ((d < 0 ? -d : d) - 1) * level / 32;
                t[level][k] = int16_t(d < 0 ? -mag : mag);
            }
    }
};

// Built at the first use (the first voice), kept for the process.
const VolumeTables& tables() {
    static const VolumeTables built;
    return built;
}

// A node without prev is taken for the head only if *head points at it, so a node that is in no
// list leaves the list as it was.
void unlink(VornMixNode* n, VornMixNode** head) {
    if (n->prev) n->prev->next = n->next;
    else if (*head == n) *head = n->next;
    if (n->next) n->next->prev = n->prev;
    n->next = n->prev = nullptr;
}

void link(VornMixNode* n, VornMixNode** head) {
    n->prev = nullptr;
    n->next = *head;
    if (*head) (*head)->prev = n;
    *head = n;
}

bool linked_right(const VornVoice* v) { return v->mixer->stereo != 0; }

void link_voice(VornVoice* v) {
    link(&v->node[0], &v->mixer->lists[0][v->node[0].level]);
    if (linked_right(v)) link(&v->node[1], &v->mixer->lists[1][v->node[1].level]);
}

void unlink_voice(VornVoice* v) {
    unlink(&v->node[0], &v->mixer->lists[0][v->node[0].level]);
    if (linked_right(v)) unlink(&v->node[1], &v->mixer->lists[1][v->node[1].level]);
}

// Levels from volume and pan: a centred full-volume voice gets 15 on each side,
// a hard-panned one 31 on its side.
void set_levels(VornVoice* v) {
    // The lists are found through the node levels: a playing voice must leave under its old levels
    // before they change, and come back under the new ones.
    bool playing = v->flags & kVoicePlaying;
    if (playing) unlink_voice(v);
    // On a mono mixer pan is -32768, so at full volume the left level is 65535 * 32767 >> 26 = 31
    // and the right one is 0.
    v->node[0].level = int32_t((int64_t(32767 - v->pan) * v->volume) >> 26);
    v->node[1].level = int32_t((int64_t(v->volume) * (v->pan + 32768)) >> 26);
    if (playing) link_voice(v);
}

// The record and its bytes are one allocation, so a single free drops both.
void release_data(VornSampleData* d) {
    if (d && --d->refs == 0) std::free(d);
}

// The per-frame advance of a voice: whole frames and a 31-bit fraction.
struct Step {
    uint32_t whole, frac;
};

Step voice_step(const VornVoice* v) {
    uint32_t r = uint32_t(v->rate), mr = uint32_t(v->mixer_rate);
    // Dividing kFracOne first keeps the product below 2^31, at the price of a step rounded
    // slightly down. Rate 33075 on a 22050 Hz mixer gives whole 1 and frac 11025 * 97391 =
    // 1073735775, just under one half.
    return {r / mr, (r % mr) * (kFracOne / mr)};
}

inline void advance(VornMixNode* n, Step s) {
    n->frac += s.frac;
    n->pos += s.whole + (n->frac >> 31);
    n->frac &= kFracMask;
}

// One channel node over a block of n frames (see vorn_mix_block).
void node_mix(VornMixNode* nd, int32_t* acc, int32_t n, bool audible) {
    VornVoice* v = nd->voice;
    const uint8_t* d = v->data->bytes;
    const uint32_t len = uint32_t(v->data->length);
    const bool loop = v->flags & kVoiceLoop;
    const bool restart = v->flags & kVoiceRestart;
    const Step s = voice_step(v);
    // A stopped voice and a node outside the budget both aim for level 0, so they leave through
    // the same wait for a crossing as a volume change.
    const int a = audible && !(v->flags & kVoiceFinished) ? nd->level : 0;
    const int b = nd->level_used;
    int32_t i = 0;

    // The old level plays on until the waveform crosses the middle line.
    if (b > 0 && (a != b || restart) && nd->pos < len) {
        const int16_t* t = tables().t[b];
        // The top bit tells the side of the middle line: it is set from 128 up. The wait ends with
        // this block at the latest, since level_used takes the new level below even when no
        // crossing came.
        const uint8_t top = d[nd->pos] & 0x80;
        while (i < n && nd->pos < len && (d[nd->pos] & 0x80) == top) {
            acc[i++] += t[d[nd->pos]];
            advance(nd, s);
        }
    }
    if (nd->pos >= len) {
        // One step can pass a short loop several times (4000000 Hz on a 4000 Hz mixer moves 1000
        // bytes a frame), so a remainder is needed, not one subtraction.
        if (loop) nd->pos %= len;
        else v->flags |= kVoiceFinished;
    }
    if (restart) {
        nd->pos = 0;
        nd->frac = 0;
    }
    nd->level_used = a;
    if ((v->flags & kVoiceFinished) || i >= n) return;

    if (a > 0) {
        const int16_t* t = tables().t[a];
        for (; i < n; i++) {
            acc[i] += t[d[nd->pos]];
            advance(nd, s);
            if (nd->pos >= len) {
                if (loop) {
                    nd->pos %= len;
                } else {
                    v->flags |= kVoiceFinished;
                    nd->pos = len;
                    nd->frac = 0;
                    return;
                }
            }
        }
        return;
    }
    // Unheard: only the cursor moves, exactly as far as mixing would move it.
    uint64_t step_fixed = (uint64_t(s.whole) << 31) + s.frac;
    // The largest product, 65536 frames of 1000 whole bytes each, is about 2^57 and fits in 64
    // bits.
    uint64_t moved = uint64_t(n - i) * step_fixed + nd->frac;
    uint64_t pos = uint64_t(nd->pos) + (moved >> 31);
    nd->frac = uint32_t(moved & kFracMask);
    if (pos >= len) {
        if (loop) {
            nd->pos = uint32_t(pos % len);
            nd->frac = 0;
        } else {
            v->flags |= kVoiceFinished;
            nd->pos = len;
            nd->frac = 0;
        }
    } else {
        nd->pos = uint32_t(pos);
    }
}

}  // namespace

int vorn_mixer_init(VornMixer* m, int32_t rate, int32_t frames, int32_t stereo, int32_t bits16, int32_t budget,
                    uint8_t* out, int32_t* left, int32_t* right) {
    if (rate < kMixMinMixerRate || rate > kMixMaxMixerRate || frames < 1 || frames > kMixMaxFrames) return 0;
    if (!out || !left || (stereo && !right)) return 0;
    *m = VornMixer{};
    m->out = out;
    m->left = left;
    m->right = right;
    m->frames = frames;
    // With a budget of 0 nothing new is heard, but the cursors still move and voices still end.
    m->budget = std::max(budget, 0);
    m->stereo = stereo ? 1 : 0;
    m->rate = rate;
    m->bits16 = bits16 ? 1 : 0;
    return 1;
}

int32_t vorn_mixer_block_bytes(const VornMixer* m) { return m->frames * (m->stereo ? 2 : 1) * (m->bits16 ? 2 : 1); }

int32_t vorn_mix_table_value(int level, uint8_t sample) {
    if (level < 0 || level >= kMixLevels) return 0;
    return tables().t[level][sample];
}

VornVoice* vorn_mix_sample_new(VornMixer* m, int32_t length, const void* data, int32_t rate) {
    if (!m || length <= 0 || rate < 0) return nullptr;
    (void)tables();
    // 1000 bytes at 11025 Hz become 2000 on a 22050 Hz mixer. A very short sample can round down
    // to nothing (1 byte at 44100 Hz gives 0) and is refused below.
    int64_t new_length = rate == 0 ? length : int64_t(length) * m->rate / rate;
    if (new_length < 1 || new_length > kMixMaxSampleBytes) return nullptr;
    // Three spare bytes after the data, as the data record always had.
    auto* d = static_cast<VornSampleData*>(std::malloc(sizeof(VornSampleData) + size_t(new_length) + 3));
    VornVoice* v = new (std::nothrow) VornVoice{};
    // Both allocations are checked together; freeing or deleting a null pointer does nothing, so
    // either one may have failed.
    if (!d || !v) {
        std::free(d);
        delete v;
        return nullptr;
    }
    d->refs = 1;
    d->length = int32_t(new_length);
    d->bytes = reinterpret_cast<uint8_t*>(d + 1);
    std::memset(d->bytes + new_length, 128, 3);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    if (!src) {
        std::memset(d->bytes, 128, size_t(new_length));
    } else if (new_length == length) {
        std::memcpy(d->bytes, src, size_t(length));
    } else {
        // Nearest source byte floor(j * length / new_length), by an exact integer stepper.
        int64_t at = 0, rest = 0;
        // From 3 bytes to 6 the source offsets run 0, 0, 1, 1, 2, 2. The byte is read before the
        // step, so the last increase of at is never used for a read.
        for (int64_t j = 0; j < new_length; j++) {
            d->bytes[j] = src[at];
            rest += length;
            while (rest >= new_length) {
                rest -= new_length;
                at++;
            }
        }
    }
    v->mixer = m;
    v->mixer_rate = m->rate;
    v->rate = m->rate;
    v->volume = 32767;
    v->pan = m->stereo ? 0 : -32768;
    v->data = d;
    for (VornMixNode& n : v->node) n.voice = v;
    // The voice is not playing yet, so this only computes the levels and links nothing.
    set_levels(v);
    return v;
}

// The copy keeps rate, volume, pan and loop but starts unlinked, with no old level to play out. As
// the data is shared, vorn_mix_voice_write on one voice changes what the others play.
VornVoice* vorn_mix_voice_dup(VornVoice* v) {
    if (!v) return nullptr;
    VornVoice* c = new (std::nothrow) VornVoice(*v);
    if (!c) return nullptr;
    c->flags &= ~(kVoicePlaying | kVoiceRestart | kVoiceFinished);
    for (VornMixNode& n : c->node) {
        n.voice = c;
        n.next = n.prev = nullptr;
        n.level_used = 0;
    }
    c->data->refs++;
    return c;
}

void vorn_mix_voice_free(VornVoice* v) {
    if (!v) return;
    // The lists point into the voice itself, so it must leave them before it is deleted; for a
    // playing voice the mixer must therefore still exist.
    if (v->flags & kVoicePlaying) unlink_voice(v);
    release_data(v->data);
    delete v;
}

void vorn_mix_voice_play(VornVoice* v) {
    // Takes back a stop that no block has handled yet. A voice still linked is not linked again,
    // which would corrupt its list.
    v->flags &= ~kVoiceFinished;
    v->flags |= kVoiceRestart;
    if (!(v->flags & kVoicePlaying)) {
        v->flags |= kVoicePlaying;
        link_voice(v);
    }
}

// Only sets the flag; the next block plays the voice out and unlinks it. On a voice that is not
// playing the flag stays until play clears it.
void vorn_mix_voice_stop(VornVoice* v) { v->flags |= kVoiceFinished; }

// At rate 0 the step is 0: the cursor stands still and the voice does not reach its end.
void vorn_mix_voice_set_rate(VornVoice* v, int32_t hz) { v->rate = std::clamp(hz, 0, kMixMaxRate); }

void vorn_mix_voice_set_loop(VornVoice* v, int flag) {
    if (flag) v->flags |= kVoiceLoop;
    else v->flags &= ~kVoiceLoop;
}

void vorn_mix_voice_set_volume(VornVoice* v, int32_t volume) {
    v->volume = std::clamp(volume, 0, 32767);
    set_levels(v);
}

void vorn_mix_voice_set_pan(VornVoice* v, int32_t pan) {
    v->pan = v->mixer->stereo ? std::clamp(pan, -32768, 32767) : -32768;
    set_levels(v);
}

int32_t vorn_mix_voice_position(const VornVoice* v) {
    if (!(v->flags & kVoicePlaying) || (v->flags & kVoiceRestart)) return 0;
    return int32_t(std::min(v->node[0].pos, uint32_t(v->data->length)));
}

void vorn_mix_voice_write(VornVoice* v, int32_t length, const void* data, int32_t offset) {
    if (length <= 0 || !data) return;
    const int64_t size = v->data->length;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    int64_t at = offset;
    // With 8 bytes of data, 11 bytes written at offset 2 lose their first 3 and start at 5: 3
    // bytes go to 5..7 and the other 5 to 0..4, just what writing all 11 would leave.
    if (length > size) {
        src += length - size;
        at += length - size;
        length = int32_t(size);
    }
    at %= size;
    // The remainder keeps the sign of a negative offset: -1 in 8 bytes becomes 7.
    if (at < 0) at += size;
    int64_t first = std::min<int64_t>(length, size - at);
    std::memcpy(v->data->bytes + at, src, size_t(first));
    std::memcpy(v->data->bytes, src + first, size_t(length - first));
}

void vorn_mix_block(VornMixer* m) {
    const int32_t n = m->frames;
    std::memset(m->left, 0, sizeof(int32_t) * size_t(n));
    if (m->stereo) std::memset(m->right, 0, sizeof(int32_t) * size_t(n));

    // Loudest first: each heard node uses one unit of the budget.
    int32_t budget = m->budget;
    for (int level = kMixLevels - 1; level >= 0; level--) {
        VornMixNode* l = m->lists[0][level];
        VornMixNode* r = m->stereo ? m->lists[1][level] : nullptr;
        while (l || r) {
            if (l) {
                // A centred stereo voice needs two units. With one left, its left node is heard
                // and its right one is not, as left goes first within a level. Level 0 nodes cost
                // nothing, but are still walked so that their cursors run on.
                bool audible = level >= 1 && budget > 0;
                if (audible) budget--;
                node_mix(l, m->left, n, audible);
                l = l->next;
            }
            if (r) {
                bool audible = level >= 1 && budget > 0;
                if (audible) budget--;
                node_mix(r, m->right, n, audible);
                r = r->next;
            }
        }
    }

    // The right channel follows the left one's cursor; finished voices leave.
    for (int level = 0; level < kMixLevels; level++) {
        // The left lists alone reach every playing voice once, since its left node is linked on
        // mono mixers and at level 0 too.
        for (VornMixNode* l = m->lists[0][level]; l;) {
            // Read before unlink_voice, which clears the node's next.
            VornMixNode* next = l->next;
            VornVoice* v = l->voice;
            v->flags &= ~kVoiceRestart;
            v->node[1].pos = l->pos;
            v->node[1].frac = l->frac;
            if (v->flags & kVoiceFinished) {
                v->flags &= ~(kVoiceFinished | kVoicePlaying);
                unlink_voice(v);
            }
            l = next;
        }
    }

    for (int32_t i = 0; i < n; i++) {
        if (m->bits16) {
            // Sums beyond the range are cut, not wrapped: 200 becomes 127 and is written as 127 *
            // 256 = 32512. memcpy is used because out is a byte buffer that need not be aligned
            // for int16_t.
            int16_t s[2] = {int16_t(std::clamp(m->left[i], -127, 127) * 256), 0};
            if (m->stereo) s[1] = int16_t(std::clamp(m->right[i], -127, 127) * 256);
            std::memcpy(m->out + size_t(i) * (m->stereo ? 4 : 2), s, m->stereo ? 4 : 2);
        } else if (m->stereo) {
            // Moves the sum back around the middle line: 0 gives 128, -128 gives 0 and 200 gives
            // 255.
            m->out[2 * i] = uint8_t(std::clamp(m->left[i], -128, 127) + 128);
            m->out[2 * i + 1] = uint8_t(std::clamp(m->right[i], -128, 127) + 128);
        } else {
            m->out[i] = uint8_t(std::clamp(m->left[i], -128, 127) + 128);
        }
    }
}
