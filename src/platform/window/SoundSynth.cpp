/*
 * Computes the program's sound effects and music as arrays of float samples, from sines, filtered
 * noise and decaying envelopes. A clip's name selects a recipe, which fills a buffer at SampleRate
 * and ends by scaling it to a chosen peak, so gains inside a recipe only set the balance between
 * its parts. Noise starts from fixed seeds and no state outlives a call, so a name gives the same
 * samples each time. Looping sounds need extra care at the seam: engine and skid are run through
 * circular, while music folds its overhanging tail back onto its start.
 */
#include "platform/window/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mudlark::platform::window {

namespace {

constexpr double TwoPi = 6.283185307179586;

struct Noise {
    // The seed must not be 0: shifts and xors would keep it there and every value would be -1.
    uint32_t s = 0x12345678u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 24 bits fit a float exactly and map to -1 up to just under 1.
        return float(s & 0xffffff) / float(0x800000) - 1.f;
    }
};

// Rounds down. Seconds must not be negative, as the result is unsigned.
size_t samples(double seconds) {
    return size_t(seconds * SampleRate);
}

// A one-pole low-pass filter.
struct LowPass {
    float a = 0.1f, y = 0;
    float operator()(float x) { return y += a * (x - y); }
    // Turns a cutoff into the step a, between 0 and 1: a cutoff of a hundredth of SampleRate gives
    // about 0.061.
    static float coefficient(double hz) { return float(1.0 - std::exp(-TwoPi * hz / SampleRate)); }
};

// A state-variable band-pass filter.
struct BandPass {
    float low = 0, band = 0;
    float operator()(float x, double hz, float q) {
        // The cap at 8000 Hz limits f, since this filter runs away when f gets large. The
        // frequency is passed with each sample so that callers can sweep it; a smaller q rings
        // longer and narrower.
        const float f = float(2.0 * std::sin(3.14159265 * std::min(hz, 8000.0) / SampleRate));
        low += f * band;
        const float high = x - low - q * band;
        band += f * high;
        return band;
    }
};

double noteHz(int midi) {
    // Note 69 is 440 Hz and 12 notes double it, so 81 is 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A plucked or bell tone: a few partials with an exponential decay.
void tone(std::vector<float>& out, double start, double hz, double length, float gain, double decay,
          bool bell = false) {
    // Adds to what is already in the buffer, so notes can overlap, and drops whatever would run
    // past its end.
    const size_t a = samples(start), n = samples(length);
    for (size_t i = 0; i < n && a + i < out.size(); ++i) {
        const double t = double(i) / SampleRate;
        // The level rises over 2.5 ms, because a sudden start would click.
        const double env = std::exp(-t * decay) * std::min(1.0, t * 400.0);
        double v = std::sin(TwoPi * hz * t) + 0.35 * std::sin(TwoPi * hz * 2 * t) +
                   0.12 * std::sin(TwoPi * hz * 3 * t);
        // 2.76 is not a whole multiple of the pitch, which makes the tone metallic. This partial
        // also passes through env, so it dies 2.5 times as fast as the rest.
        if (bell)
            v += 0.3 * std::sin(TwoPi * hz * 2.76 * t) * std::exp(-t * decay * 1.5);
        out[a + i] += float(v * env) * gain;
    }
}

void normalize(std::vector<float>& v, float peak) {
    float m = 0;
    for (float x : v)
        m = std::max(m, std::fabs(x));
    // A silent buffer stays as it is, avoiding a division by zero.
    if (m > 0)
        for (float& x : v)
            x *= peak / m;
}

// A loop of `n` samples: its noise repeats every n samples and its filters run twice round, so
// their state at the end flows into the start. `sample(i, noise)` makes sample i.
template <class F>
std::vector<float> circular(size_t n, F&& sample) {
    // The noise is drawn once, so both passes hear the same values. The first pass only settles
    // the filters and the second overwrites its output. Filters must therefore live in the caller,
    // and anything periodic in `sample` must complete whole cycles in n samples.
    std::vector<float> noise(n), out(n);
    Noise gen;
    for (float& x : noise)
        x = gen.next();
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i)
            out[i] = sample(i, noise[i]);
    return out;
}

std::vector<float> click() {
    std::vector<float> v(samples(0.06));
    Noise noise;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / SampleRate;
        // The noise fades over four times faster than the tone, leaving a sharp tick at the front.
        v[i] = float(std::sin(TwoPi * 1750 * t) * std::exp(-t * 90) * 0.8 +
                     noise.next() * std::exp(-t * 400) * 0.3);
    }
    normalize(v, 0.5f);
    return v;
}

// A dialog opening: a soft bubble whose pitch springs upwards.
std::vector<float> pop() {
    std::vector<float> v(samples(0.16));
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / SampleRate;
        // Phase is summed step by step because the pitch moves, from 320 Hz towards 1220.
        phase += TwoPi * (320 + 900 * (1 - std::exp(-t * 30))) / SampleRate;
        v[i] = float(std::sin(phase) * std::exp(-t * 28) * std::min(1.0, t * 600.0));
    }
    normalize(v, 0.45f);
    return v;
}

std::vector<float> step() {
    std::vector<float> v(samples(0.7));
    tone(v, 0.0, noteHz(84), 0.7, 0.6f, 7, true);
    // Starts at 0.09 s and lasts 0.6, so it ends inside the 0.7 s buffer.
    tone(v, 0.09, noteHz(91), 0.6, 0.5f, 7, true);
    normalize(v, 0.5f);
    return v;
}

std::vector<float> splash() {
    std::vector<float> v(samples(1.5));
    Noise noise;
    BandPass bp;
    LowPass lp{LowPass::coefficient(2500)};
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / SampleRate;
        const double env = std::min(1.0, t * 60) * std::exp(-t * 2.6);
        // The band sinks from 2100 Hz to about 600 by the end, as the splash settles.
        const float body = bp(noise.next(), 1800 * std::exp(-t * 1.2) + 300, 0.6f);
        v[i] = lp(body * float(env)) * 1.5f + noise.next() * float(std::exp(-t * 18) * 0.25);
    }
    // Bubbles: short rising chirps.
    Noise r{99};
    // Each bubble starts between 0.15 and 1.15 s at 500 to 1400 Hz. Their own generator keeps them
    // in place if the number of noise draws above changes.
    for (int b = 0; b < 14; ++b) {
        const double at = 0.15 + (r.next() * 0.5 + 0.5) * 1.0;
        const double hz = 500 + (r.next() * 0.5 + 0.5) * 900;
        const size_t a = samples(at);
        for (size_t i = 0; i < samples(0.05) && a + i < v.size(); ++i) {
            const double t = double(i) / SampleRate;
            // The factor (1 + t * 12) * t makes the pitch rise by 24 times t: 500 Hz reaches 1100
            // after 0.05 s.
            v[a + i] += float(std::sin(TwoPi * hz * (1 + t * 12) * t) * std::exp(-t * 70) * 0.25);
        }
    }
    normalize(v, 0.6f);
    return v;
}

std::vector<float> engine() {
    // A 4-cylinder burble at 48 Hz: harmonics of the firing rate, a rough exhaust noise, all
    // whole periods over 2 s so it loops cleanly.
    const size_t n = samples(2.0);
    LowPass lp{LowPass::coefficient(400)};
    // Must remain a multiple of 0.5 Hz: 48.3 would make 96.6 periods and a jump at the seam.
    const double f0 = 48.0;  // 96 periods in 2 s
    return [&] {
        auto v = circular(n, [&](size_t i, float white) {
            const double t = double(i) / SampleRate;
            const double ph = TwoPi * f0 * t;
            double s = 0.8 * std::sin(ph) + 0.55 * std::sin(2 * ph + 0.4) +
                       0.35 * std::sin(3 * ph + 1.1) + 0.22 * std::sin(4 * ph + 0.3) +
                       0.12 * std::sin(6 * ph) + 0.06 * std::sin(8 * ph + 2);
            // Firing pulses: a sharper edge each cycle.
            const double pulse = std::pow(0.5 + 0.5 * std::sin(ph), 8.0);
            const float rough = lp(white) * 2.5f;
            // pulse runs from 0 to 1, so each cycle lifts the tone from 0.7 to 1 and the exhaust
            // noise from 0.3 to 1.
            return float(s * (0.7 + 0.3 * pulse) + rough * (0.3 + 0.7 * pulse));
        });
        normalize(v, 0.55f);
        return v;
    }();
}

std::vector<float> skid() {
    const size_t n = samples(1.0);
    // Declared outside the lambda, so its state carries from sample to sample and from the first
    // pass into the second.
    BandPass bp;
    auto v = circular(n, [&](size_t i, float white) {
        const double t = double(i) / SampleRate;
        // The squeal wobbles 5 times a second (whole cycles in 1 s).
        const double squealHz = 1050 + 60 * std::sin(TwoPi * 5 * t);
        const float hiss = bp(white, 2200, 0.9f);
        return float(std::sin(TwoPi * squealHz * t) * 0.35 +
                     std::sin(TwoPi * squealHz * 2.01 * t) * 0.1) +
               hiss * 0.9f;
    });
    normalize(v, 0.45f);
    return v;
}

std::vector<float> nitro() {
    std::vector<float> v(samples(1.2));
    Noise noise;
    BandPass bp;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / SampleRate;
        const double env = std::min(1.0, t * 12) * std::exp(-t * 1.8);
        // The band climbs from 500 Hz to 3500 over the 1.2 s.
        v[i] = bp(noise.next(), 500 + 2500 * t, 0.5f) * float(env) * 1.6f;
    }
    normalize(v, 0.55f);
    return v;
}

std::vector<float> arpeggio(std::initializer_list<int> notes, double gap, double length,
                            float gain) {
    std::vector<float> v(samples(length));
    double at = 0;
    for (int n : notes) {
        // Each note rings to the end of the clip, so the notes pile up into a chord. The last
        // start must come before `length`, or the remaining time would be negative.
        tone(v, at, noteHz(n), length - at, gain, 6, true);
        at += gap;
    }
    normalize(v, 0.5f);
    return v;
}

std::vector<float> crash() {
    std::vector<float> v(samples(0.8));
    Noise noise;
    LowPass lp{LowPass::coefficient(600)};
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / SampleRate;
        // A thump that begins at 110 Hz and settles towards 40, under noise dulled by the
        // low-pass.
        v[i] = float(std::sin(TwoPi * (70 * std::exp(-t * 6) + 40) * t) * std::exp(-t * 9)) +
               lp(noise.next()) * float(std::exp(-t * 7)) * 2.f;
    }
    normalize(v, 0.7f);
    return v;
}

std::vector<float> horn() {
    std::vector<float> v(samples(0.6));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / SampleRate;
        // Fades in over 12.5 ms and out over the last 33. The 0.6 repeats the buffer's length; in
        // a longer buffer this factor would go negative.
        const double env = std::min(1.0, t * 80) * std::min(1.0, (0.6 - t) * 30);
        double s = 0;
        for (double hz : {415.0, 523.0})
            for (int h = 1; h <= 5; ++h)
                s += std::sin(TwoPi * hz * h * t) / h;
        v[i] = float(s * env);
    }
    normalize(v, 0.45f);
    return v;
}

std::vector<float> music() {
    // 8 bars at 120 beats a minute in G major: I V vi IV, twice, with a bass, a plucked melody,
    // soft pads and a light beat.
    const double beat = 0.5, bar = 4 * beat;
    const size_t n = samples(8 * bar);
    // Two seconds of room for notes ringing past bar 8; the last melody note starts at 15.5 s and
    // ends at 16.25.
    std::vector<float> v(n + samples(2.0), 0.f);
    const int chords[4][3] = {{55, 59, 62}, {50, 54, 57}, {52, 55, 59}, {48, 52, 55}};  // G D Em C
    // 8 bars of 4 beats use each of the 32 notes once per loop.
    const int melody[32] = {74, 71, 74, 76, 74, 71, 69, 71, 69, 66, 69, 71, 69, 66, 62, 66,
                            71, 67, 71, 74, 71, 67, 64, 67, 72, 71, 69, 67, 69, 71, 74, 79};
    for (int b = 0; b < 8; ++b) {
        // The chord's first note is the root. The bass plays it an octave down and adds 7 on odd
        // beats: 55 gives 43, then 50.
        const int* ch = chords[b % 4];
        const double t0 = b * bar;
        // Pad: the chord held over the bar, gently swelling.
        for (int k = 0; k < 3; ++k) {
            const double hz = noteHz(ch[k] + 12);
            const size_t a = samples(t0), len = samples(bar);
            for (size_t i = 0; i < len && a + i < v.size(); ++i) {
                const double t = double(i) / SampleRate;
                // Half a sine wave is 0 at both ends of the bar, so chords change without a click.
                const double env = std::sin(3.14159265 * t / bar);
                v[a + i] +=
                    float((std::sin(TwoPi * hz * t) + 0.3 * std::sin(TwoPi * hz * 2.003 * t)) *
                          env * 0.05);
            }
        }
        // Bass on each beat, root and fifth.
        for (int q = 0; q < 4; ++q)
            tone(v, t0 + q * beat, noteHz(ch[0] - 12 + (q % 2 ? 7 : 0)), beat, 0.32f, 5);
        // Melody: a note on every beat.
        for (int q = 0; q < 4; ++q)
            tone(v, t0 + q * beat, noteHz(melody[(b * 4 + q) % 32]), beat * 1.5, 0.18f, 4.5, true);
        // Beat: a kick on 1 and 3, a hat on every off-beat.
        Noise noise{uint32_t(1000 + b)};
        // The kick's pitch drops from 140 Hz towards 50.
        for (int q = 0; q < 4; ++q) {
            if (q % 2 == 0) {
                const size_t a = samples(t0 + q * beat);
                for (size_t i = 0; i < samples(0.25) && a + i < v.size(); ++i) {
                    const double t = double(i) / SampleRate;
                    v[a + i] += float(std::sin(TwoPi * (50 + 90 * std::exp(-t * 30)) * t) *
                                      std::exp(-t * 14) * 0.45);
                }
            }
            // Half a beat, 0.25 s, after each beat.
            const size_t h = samples(t0 + q * beat + beat * 0.5);
            for (size_t i = 0; i < samples(0.05) && h + i < v.size(); ++i) {
                const double t = double(i) / SampleRate;
                v[h + i] += noise.next() * float(std::exp(-t * 90) * 0.08);
            }
        }
    }
    // The tails of the last bar's notes wrap round to the start, so the loop is seamless.
    for (size_t i = n; i < v.size(); ++i)
        v[i - n] += v[i];
    // Cut only once the tail has been added in, and scaled after that, since the added tail can
    // raise the peak.
    v.resize(n);
    normalize(v, 0.5f);
    return v;
}

}  // namespace

// Built on the first call and kept, so the reference stays valid. `true` marks the clips whose
// ends are made to meet. Each name here needs its branch in synthesizeClip.
const std::vector<ClipSpec>& clipSpecs() {
    static const std::vector<ClipSpec> Specs = {
        {"click"},    {"pop"},        {"step"},         {"pickup"},     {"checkpoint"},
        {"horn"},     {"crash"},      {"nitro"},        {"splash"},     {"fail"},
        {"complete"}, {"skid", true}, {"engine", true}, {"music", true}};
    return Specs;
}

// Computes the clip anew on each call, so a caller that needs it often should keep the result.
std::vector<float> synthesizeClip(const std::string& name) {
    if (name == "click")
        return click();
    if (name == "pop")
        return pop();
    if (name == "step")
        return step();
    if (name == "splash")
        return splash();
    if (name == "engine")
        return engine();
    if (name == "skid")
        return skid();
    if (name == "nitro")
        return nitro();
    if (name == "pickup")
        return arpeggio({79, 83, 86, 91}, 0.06, 0.6, 0.5f);
    if (name == "checkpoint")
        return arpeggio({72, 79}, 0.1, 0.7, 0.5f);
    if (name == "complete")
        return arpeggio({67, 71, 74, 79, 83, 86}, 0.11, 1.6, 0.45f);
    if (name == "fail")
        return arpeggio({67, 63, 60, 55}, 0.16, 1.2, 0.45f);
    if (name == "crash")
        return crash();
    if (name == "horn")
        return horn();
    if (name == "music")
        return music();
    // An unknown name gives an empty clip, not an error.
    return {};
}

}  // namespace mudlark::platform::window
