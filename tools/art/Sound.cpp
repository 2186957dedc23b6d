// A small synthesiser: wavetable oscillators, envelopes and one-pole filters render the music
// loop and the effects offline; libvorbis packs them as OGG.
#include "tools/art/Sound.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "tools/art/ArtSet.h"
#include "tools/art/Noise.h"

namespace art {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// One sine period, so that the rendering needs no libm call per sample.
class SineTable {
public:
    SineTable() {
        // Fills one entry more than the period has, so that interpolating from the last index,
        // 4095, still has a right-hand neighbour.
        for (size_t i = 0; i <= kSize; ++i)
            table_[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kSize));
    }
    // Sine of a phase in turns.
    float operator()(double turns) const {
        // Taking off the floor keeps the fraction of a turn, for negative phases as well: -0.25
        // becomes 0.75, index 3072, where the sine is -1.
        const double f = (turns - std::floor(turns)) * kSize;
        const size_t i = static_cast<size_t>(f);
        const float t = static_cast<float>(f - static_cast<double>(i));
        return table_[i] + (table_[i + 1] - table_[i]) * t;
    }

private:
    static constexpr size_t kSize = 4096;
    std::array<float, kSize + 1> table_{};
};

// The table is built on the first call and shared by all the instruments after that.
const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// Twelve notes to the octave around A = 440 Hz at note 69: note 57 gives 220 Hz, note 81 gives 880
// Hz.
double Frequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Rises from -1 to 1 over each turn, then drops back at once.
float Saw(double turns) {
    return static_cast<float>(2 * (turns - std::floor(turns)) - 1);
}
// Starts a turn at -1 and peaks at 1 halfway, unlike the sine, which starts at 0.
float Triangle(double turns) {
    const double f = turns - std::floor(turns);
    return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
}
// `duty` is the share of each turn spent high; 0.25 gives a thinner tone than the even default.
float Square(double turns, double duty = 0.5) {
    return turns - std::floor(turns) < duty ? 0.8f : -0.8f;
}
// Deterministic white noise from the sample index.
float Noise(uint32_t i, uint32_t seed) {
    // The low 16 bits run from 0 to 65535, and 65535 / 32767.5 - 1 is 1, so the result covers
    // -1..1. It keeps no state: the same index and seed give the same sample.
    return static_cast<float>(Hash(static_cast<int>(i), 0, seed) & 0xFFFF) / 32767.5f - 1;
}

// Attack, then exponential decay to nothing; with `hold`, a sustained level until `release` starts.
float Envelope(double t, double attack, double hold, double release, double decay = 0) {
    // Times before the start are silent, so a caller can delay a sound by passing t minus an
    // offset, as the door chime does.
    if (t < 0) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    // A positive decay selects the plucked shape and returns before `hold` and `release` are used.
    // Callers that pass a decay can therefore give 0 for a release, which would otherwise be a
    // divisor.
    if (decay > 0) return static_cast<float>(std::exp(-(t - attack) / decay));
    if (t < hold) return 1;
    // `hold` counts from t = 0 and includes the attack. The release falls as a square, so halfway
    // through it the level is 0.25.
    const double r = (t - hold) / release;
    return r >= 1 ? 0.0f : static_cast<float>((1 - r) * (1 - r));
}

// A low-pass filter that remembers its last output. Each voice needs its own, fed with samples in
// time order.
class OnePole {
public:
    // The share of the distance to the input that the output covers per sample: a cutoff of 900 Hz
    // gives about 0.12, and a higher cutoff comes nearer to 1.
    explicit OnePole(double cutoff)
        : a_(static_cast<float>(1 - std::exp(-kTwoPi * cutoff / kSampleRate))) {}
    float Low(float x) { return y_ += a_ * (x - y_); }

private:
    float a_;
    float y_ = 0;
};

// A buffer written around a circle, for the loop.
class Loop {
public:
    // `n` must be above zero, since Add() divides by it.
    explicit Loop(size_t n) : s_(n, 0.0f) {}
    void Add(int64_t at, float v) {
        const int64_t n = static_cast<int64_t>(s_.size());
        // The second modulo brings negative positions into range: -1 becomes n - 1. Values are
        // added, not assigned, which is how the instruments mix.
        s_[static_cast<size_t>(((at % n) + n) % n)] += v;
    }
    Samples& samples() { return s_; }

private:
    Samples s_;
};

// A beat at 90 a minute lasts two thirds of a second and a bar 2.67 seconds, so kMusicSeconds
// holds exactly 24 bars.
constexpr double kBeat = 60.0 / 90.0;
constexpr double kBar = 4 * kBeat;

// Rounds to the nearest sample; one beat is 29400 samples.
int64_t At(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kSampleRate));
}

// A soft chord. The voices keep sounding for 1.4 seconds past `length`, so they overlap the slow
// attack of the next bar and the chords blend.
void Pad(Loop& out, double start, double length, const std::vector<int>& notes, float level) {
    const double release = 1.4;
    const int64_t n = At(length + release);
    for (size_t v = 0; v < notes.size(); ++v) {
        const double f = Frequency(notes[v]);
        // Fresh filters for each note, because they carry state. Two in a row cut the highs more
        // steeply than one.
        OnePole low(900), low2(900);
        for (int64_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const float env = Envelope(t, 0.9, length, release);
            // Two saws slightly above and below the note beat against each other: at 220 Hz they
            // are about 1.3 Hz apart. The 0.31 offset keeps them from starting in step, and the
            // triangle sounds an octave lower.
            const float x = 0.5f * Saw(f * t * 1.003) + 0.5f * Saw(f * t * 0.997 + 0.31) +
                            0.4f * Triangle(f * t * 0.5);
            const float y = low2.Low(low.Low(x));
            out.Add(At(start) + i, y * env * level);
        }
    }
}

void Pluck(Loop& out, double start, int note, float level, double decay, bool bright) {
    const double f = Frequency(note);
    // After six decay times the envelope is down to about 0.25 percent, so cutting the note there
    // is not heard.
    const int64_t n = At(decay * 6);
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const float env = Envelope(t, 0.004, 0, 0, decay);
        float x = Sine()(f * t) + 0.3f * Triangle(f * t);
        // The overtones are multiplied by the envelope here and again below, so they die away
        // faster than the fundamental and the tone mellows as it rings.
        if (bright)
            x = 0.7f * Sine()(f * t) + 0.25f * Sine()(2 * f * t) * env +
                0.1f * Sine()(3 * f * t) * env;
        out.Add(At(start) + i, x * env * level);
    }
}

void Lead(Loop& out, double start, double length, int note, float level) {
    const double f = Frequency(note);
    const int64_t n = At(length + 0.4);
    double phase = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const float env = Envelope(t, 0.06, length, 0.4);
        // Vibrato of 0.4 percent at 5.2 Hz, growing in over the first 0.4 seconds.
        const double vib = 1 + 0.004 * Sine()(5.2 * t) * std::min(1.0, t / 0.4);
        // The phase is summed sample by sample because the frequency varies. Multiplying a varying
        // frequency by t would shift the phase more and more as the note goes on.
        phase += f * vib / kSampleRate;
        const float x = 0.8f * Sine()(phase) + 0.2f * Triangle(phase);
        out.Add(At(start) + i, x * env * level);
    }
}

void Kick(Loop& out, double start, float level) {
    const int64_t n = At(0.3);
    double phase = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch drops quickly from 130 Hz towards 45 Hz, which gives the drum its thump.
        const double f = 45 + 85 * std::exp(-t / 0.03);
        phase += f / kSampleRate;
        out.Add(At(start) + i, Sine()(phase) * Envelope(t, 0.002, 0, 0, 0.09) * level);
    }
}

void Hat(Loop& out, double start, float level, uint32_t seed) {
    const int64_t n = At(0.08);
    float prev = 0;
    for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const float x = Noise(static_cast<uint32_t>(i), seed);
        // The difference between neighbouring noise samples acts as a simple high-pass, leaving
        // mostly hiss.
        const float high = x - prev;
        prev = x;
        out.Add(At(start) + i, high * Envelope(t, 0.001, 0, 0, 0.018) * level);
    }
}

// Normalises to a peak level, so nothing clips however the parts add up.
void Normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer has no peak to scale to and is left alone; dividing by it would fail.
    if (m <= 0) return;
    const float k = peak / m;
    for (float& v : s) v *= k;
}

// Echo around the circle: two passes settle the feedback across the seam.
void Echo(Samples& s, double delay, float feedback, float mix) {
    // The delay must not be longer than the buffer, or the index n - d below would wrap round as
    // an unsigned number.
    const size_t n = s.size(), d = static_cast<size_t>(At(delay));
    Samples wet(n, 0.0f);
    // In the first pass the opening samples read the end of `wet`, which is still zero. In the
    // second they find the echoes the first pass left there, so the tail of the loop is heard at
    // its start.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) wet[i] = s[i] + feedback * wet[(i + n - d) % n];
    for (size_t i = 0; i < n; ++i) s[i] = s[i] * (1 - mix) + wet[i] * mix;
}

}  // namespace

// Instruments are summed into the loop at their own levels. Echo comes next and the normalising
// last, since the echo changes the peak.
Samples RenderMusic() {
    const size_t n = static_cast<size_t>(At(kMusicSeconds));
    Loop loop(n);
    // A minor: Am F C G | Am F Dm E, three times, thicker each time.
    struct Chord {
        int root;
        std::vector<int> tones;
    };
    // Roots and tones are MIDI notes. The tones stay close together, so neighbouring chords move
    // little: from the first to the second just 64 goes to 65.
    const Chord chords[8] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}},
                             {43, {55, 59, 62}}, {45, {57, 60, 64}}, {41, {57, 60, 65}},
                             {50, {57, 62, 65}}, {40, {56, 59, 64}}};
    // The added half rounds the quotient, so a result slightly under 24 does not lose the last
    // bar.
    const int bars = static_cast<int>(kMusicSeconds / kBar + 0.5);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar % 8];
        // Eight bars make a section, numbered 0 to 2; the tests below use it to bring in more
        // instruments.
        const int section = bar / 8;
        const double t0 = bar * kBar;
        Pad(loop, t0, kBar, c.tones, 0.05f);
        // Bass on the beats, the root and its fifth.
        for (int beat = 0; beat < 4; ++beat) {
            const int note = beat == 2 ? c.root + 7 : c.root;
            Pluck(loop, t0 + beat * kBeat, note, beat == 0 ? 0.32f : 0.22f, 0.35, false);
        }
        // Arpeggio in eighths from the second pass on.
        if (section >= 1) {
            // Indices into the chord's three tones, one for each eighth note; they are played an
            // octave up.
            static constexpr int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
            for (int e = 0; e < 8; ++e) {
                const int note = c.tones[static_cast<size_t>(order[e])] + 12;
                Pluck(loop, t0 + e * kBeat / 2, note, 0.09f, 0.22, true);
            }
        }
        // Drums: a soft heartbeat kick, hats on the off-beats.
        if (section >= 1) {
            Kick(loop, t0, 0.5f);
            Kick(loop, t0 + 2 * kBeat, 0.4f);
        }
        // Each hat gets its own seed from bar and beat, so no two use the same seed for their
        // noise.
        for (int beat = 0; beat < 4; ++beat)
            Hat(loop, t0 + beat * kBeat + kBeat / 2, section == 0 ? 0.02f : 0.035f,
                7u + static_cast<uint32_t>(bar * 4 + beat));
        // A lantern-bearer's tune over the last pass: chord tones picked by a hash.
        if (section == 2) {
            for (int h = 0; h < 4; ++h) {
                // The hash depends on the bar and the step alone, so the tune is the same in each
                // render. A pick of 14 takes tone 14 % 3 = 2 and, being divisible by 7, goes up a
                // second octave.
                const uint32_t pick = Hash(bar, h, 211);
                const int note = c.tones[pick % 3] + 12 + (pick % 7 == 0 ? 12 : 0);
                const double len = h % 2 ? kBeat * 0.9 : kBeat * 0.6;
                Lead(loop, t0 + h * kBeat, len, note, 0.11f);
            }
        }
    }
    // Takes the buffer without copying it; `loop` must not be written to after this.
    Samples s = std::move(loop.samples());
    Echo(s, kBeat * 0.75, 0.35f, 0.3f);
    // -3 dBFS.
    Normalise(s, 0.707f);
    return s;
}

const std::vector<std::string>& EffectNames() {
    // The order also sets the stream serials in GenerateSounds, so a name put in the middle
    // changes the bytes of the files after it. Each name needs a branch in RenderEffect, or its
    // samples are empty.
    static const std::vector<std::string> names{"hit",     "kill", "coin",
                                                "levelup", "door", "gameover"};
    return names;
}

Samples RenderEffect(const std::string& name) {
    // Calls `f` once per sample in time order. The filters and phases captured by the effects rely
    // on that, since each sample builds on the one before.
    auto render = [](double seconds, auto&& f) {
        Samples s(static_cast<size_t>(At(seconds)));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = f(static_cast<double>(i) / kSampleRate, static_cast<uint32_t>(i));
        return s;
    };
    Samples s;
    if (name == "hit") {
        OnePole low(3000);
        double phase = 0;
        s = render(0.15, [&](double t, uint32_t i) {
            // The body falls from 200 Hz towards 90 Hz under a very short burst of filtered noise.
            phase += (90 + 110 * std::exp(-t / 0.03)) / kSampleRate;
            return low.Low(Noise(i, 1)) * Envelope(t, 0.001, 0, 0, 0.02) +
                   0.6f * Square(phase) * Envelope(t, 0.002, 0, 0, 0.04);
        });
    } else if (name == "kill") {
        OnePole low(1200), tone(2500);
        double phase = 0;
        s = render(0.4, [&](double t, uint32_t i) {
            // A longer fall, from 460 Hz towards 80 Hz, with a noise puff that swells in slightly
            // later.
            phase += (80 + 380 * std::exp(-t / 0.08)) / kSampleRate;
            return tone.Low(Saw(phase)) * Envelope(t, 0.003, 0, 0, 0.1) +
                   0.8f * low.Low(Noise(i, 2)) * Envelope(t, 0.01, 0, 0, 0.09);
        });
    } else if (name == "coin") {
        s = render(0.25, [&](double t, uint32_t) {
            // Two notes, the higher one from 0.06 seconds on. `local` restarts the envelope for
            // it, so it gets its own attack.
            const bool second = t >= 0.06;
            const double f = second ? Frequency(88) : Frequency(83);
            const double local = second ? t - 0.06 : t;
            return (0.6f * Sine()(f * t) + 0.25f * Square(f * t, 0.25)) *
                   Envelope(local, 0.002, 0, 0, second ? 0.07 : 0.03);
        });
    } else if (name == "levelup") {
        static constexpr int notes[] = {72, 76, 79, 84};
        s = render(0.9, [&](double t, uint32_t) {
            float v = 0;
            for (int k = 0; k < 4; ++k) {
                // The notes start 0.09 seconds apart and ring on over each other. Those yet to
                // begin are skipped.
                const double local = t - k * 0.09;
                if (local < 0) continue;
                const double f = Frequency(notes[k]);
                v += (0.6f * Sine()(f * local) + 0.2f * Sine()(2 * f * local) +
                      0.1f * Sine()(3.01 * f * local)) *
                     Envelope(local, 0.003, 0, 0, 0.3);
            }
            return v;
        });
    } else if (name == "door") {
        OnePole low(180), low2(180);
        double phase = 0;
        s = render(0.8, [&](double t, uint32_t i) {
            // Two low filters at 180 Hz take away most of the noise's level, and the factor 3
            // brings it back up.
            const float rumble =
                low2.Low(low.Low(Noise(i, 3))) * 3.0f * Envelope(t, 0.05, 0.3, 0.4);
            phase += (440 + 440 * std::min(1.0, t / 0.5)) / kSampleRate;
            // The chime's pitch glides from 440 Hz to 880 Hz over half a second. The phase runs
            // from the start, so when the chime enters at 0.15 seconds it is already at about 572
            // Hz.
            const float chime = 0.5f * Sine()(phase) * Envelope(t - 0.15, 0.02, 0, 0, 0.25);
            return rumble + chime;
        });
    } else if (name == "gameover") {
        static constexpr int notes[] = {69, 65, 62, 57};
        s = render(1.8, [&](double t, uint32_t) {
            float v = 0.15f * Triangle(Frequency(45) * t) * Envelope(t, 0.2, 1.2, 0.5);
            for (int k = 0; k < 4; ++k) {
                const double local = t - k * 0.32;
                if (local < 0) continue;
                const double f = Frequency(notes[k]);
                // Falling notes over a low drone; the last one decays at half the speed so the
                // phrase comes to rest.
                v += (0.5f * Triangle(f * local) + 0.3f * Sine()(f * local)) *
                     Envelope(local, 0.01, 0, 0, k == 3 ? 0.5 : 0.25);
            }
            return v;
        });
    } else {
        // An unknown name leaves here, before the fade and the normalising.
        return {};
    }
    // A short fade at the very end so the effect never stops on a click.
    const size_t fade = std::min<size_t>(s.size(), static_cast<size_t>(At(0.01)));
    // Counts back from the end: k = 0 silences the very last sample, and the gain climbs to nearly
    // 1 at 441 samples before it. A shorter effect is faded over its whole length.
    for (size_t k = 0; k < fade; ++k)
        s[s.size() - 1 - k] *= static_cast<float>(k) / static_cast<float>(fade);
    Normalise(s, 0.85f);
    return s;
}

// Runs libvorbis from set-up to clean-up in one call and returns an empty string when the encoder
// refuses the settings. The caller supplies the serial instead of a random one, which keeps the
// output repeatable.
std::string EncodeOgg(const Samples& samples, float quality, int serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    std::string out;
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, quality) != 0) {
        // The info structure must be cleared even when the encoder set-up failed.
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "lanternfall-art");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    // The three header packets must go in this order. The flush that follows closes their last
    // page, because the format requires audio to begin on a fresh page.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    auto write = [&](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    while (ogg_stream_flush(&os, &page) != 0) write(page);
    constexpr size_t kChunk = 4096;
    size_t at = 0;
    bool done = false;
    while (!done) {
        // `at` never passes the size, so the subtraction cannot wrap. A count of 0 means the input
        // is used up, at once for empty samples.
        const size_t count = std::min(kChunk, samples.size() - at);
        if (count == 0) {
            // Writing zero samples tells the encoder that the stream ends, so it releases its last
            // blocks and marks the final packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The library lends the buffer for up to `count` samples; the stream is mono, so
            // channel 0 is the one to fill.
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            std::memcpy(buffer[0], samples.data() + at, count * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            at += count;
        }
        // Samples become blocks, blocks become packets and packets become pages. One chunk may
        // yield none or several at each stage, so each is drained in a loop before more input goes
        // in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    write(page);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
        // The pass that signalled the end is the last one; otherwise the loop would signal it
        // again.
        if (count == 0) done = true;
    }
    while (ogg_stream_flush(&os, &page) != 0) write(page);
    // Freed in the reverse of the order of set-up: the block depends on the analysis state, and
    // that on the info, which goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

// A read position in a borrowed string, which must outlive the decoding.
struct Reader {
    const std::string* bytes;
    size_t at = 0;
};

size_t ReadBytes(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    // Clamped to the bytes left. At the end this gives 0, which vorbisfile takes as the end of the
    // data.
    const size_t n = std::min(size * count, r->bytes->size() - r->at);
    std::memcpy(ptr, r->bytes->data() + r->at, n);
    r->at += n;
    // Returns a number of items like fread, and 0 for an item size of 0 instead of dividing by it.
    return size ? n / size : 0;
}

}  // namespace

bool DecodeOgg(const std::string& bytes, Samples& out, int& rate) {
    Reader reader{&bytes};
    OggVorbis_File file;
    // With no seek function vorbisfile treats the source as a plain stream and reads it once from
    // front to back.
    ov_callbacks callbacks{ReadBytes, nullptr, nullptr, nullptr};
    // On this failure `out` and `rate` keep their old values.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    rate = info ? static_cast<int>(info->rate) : 0;
    out.clear();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns the samples per channel, 0 at the end and a negative number on an error. After
        // an error `out` still holds what was decoded up to then.
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&file);
            return false;
        }
        if (n == 0) break;
        // The decoder owns `pcm` and reuses it on the next read, so the samples are copied out
        // now.
        out.insert(out.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&file);
    return true;
}

void GenerateSounds(FileSet& files) {
    files["Audio/Music.ogg"] = EncodeOgg(RenderMusic(), 0.3f, 0x4C460000);
    // The effects count up from the serial after the music's, so each file has a different one.
    int serial = 0x4C460001;
    for (const std::string& name : EffectNames())
        files["Audio/Sfx/" + name + ".ogg"] = EncodeOgg(RenderEffect(name), 0.4f, serial++);
}

}  // namespace art
