// A plain per-sample model of the whole signal path, written from the stage algorithms alone
// (std:: maths, one sample and one channel at a time). It takes the host parameters' values and
// maps them onto the stages with the design's own formulas, and it applies every change the way
// the design does: a switch, a stage count or a reset takes effect at once, at the start of the
// block that follows it. Tests hold the processor against it.
#pragma once

#include "ProcessorFixtures.h"

namespace tw::test::model
{
template <typename T>
T forFeedback (T x)
{
    const auto magnitude = std::abs (x);
    return (magnitude > T (1.0e-15) && magnitude < T (1.0e15)) ? x : T();
}

// What a delay loop feeds back of its output: untouched up to half of full scale, then a tanh
// curve that leaves with the same slope and flattens toward full scale.
template <typename T>
T limitLoop (T x)
{
    const auto knee = T (0.5), span = T (1) - knee, magnitude = std::abs (x);
    return magnitude <= knee ? x : std::copysign (knee + span * std::tanh ((magnitude - knee) / span), x);
}

// The arguments' linear ramp of 0.1 s.
template <typename T>
struct Ramp
{
    T current {}, target {}, step {};
    int countdown = 0, steps = 0;

    void jump (T v)
    {
        current = target = v;
        countdown = 0;
    }

    void set (T v)
    {
        if (v == target)
            return;
        target = v;
        countdown = steps;
        step = (target - current) / static_cast<T> (countdown);
    }

    T next()
    {
        if (countdown <= 0)
            return target;
        current = --countdown > 0 ? current + step : target;
        return current;
    }
};

// A ring of past samples: ago (0) is the newest.
template <typename T>
struct History
{
    std::vector<T> data = std::vector<T> (1 << 16);
    size_t newest = 0;

    void clear() { std::fill (data.begin(), data.end(), T()); }
    void push (T x) { data[newest = (newest + 1) & (data.size() - 1)] = x; }
    T ago (int k) const { return data[(newest - static_cast<size_t> (k)) & (data.size() - 1)]; }
    T read (int whole, T frac) const { return ago (whole) + frac * (ago (whole + 1) - ago (whole)); }
};

template <typename T>
struct Lfo
{
    Ramp<T> period, left, right; // seconds; normalised phase offsets
    T phase {};
    bool sine = true;

    void set (T seconds, T leftOffset, T rightOffset, bool isSine)
    {
        period.set (seconds);
        left.set (leftOffset);
        right.set (rightOffset);
        sine = isSine;
    }

    void reset()
    {
        phase = T();
        for (auto* r : { &period, &left, &right })
            r->jump (r->target);
    }

    T shape (T x) const
    {
        x -= std::floor (x);
        x = (x >= T() && x < T (1)) ? x : T();
        return sine ? (std::sin (static_cast<T> (6.2831855f) * x) + T (1)) / T (2) : T (0.5);
    }

    std::pair<T, T> next (T rate)
    {
        const auto cycle = period.next() * rate;
        const auto w = phase;
        phase += cycle >= T (1) ? T (1) / cycle : T();
        if (phase >= T (1))
            phase -= T (1);
        const auto l = left.next(), r = right.next();
        return { shape (w + l), shape (w + r) };
    }
};

template <typename T>
struct Phaser
{
    Ramp<T> center, range, feedback, texture;
    Lfo<T> lfo;
    int stages = 0;
    T z[2][24] {}, s[2] {};

    void set (T centreHz, T octaves, T loopFeedback, T textureAmount, int stageCount)
    {
        center.set (centreHz);
        range.set (octaves);
        feedback.set (loopFeedback);
        texture.set (textureAmount);
        // A new stage count restarts the chain from silence.
        if (stageCount != stages)
        {
            stages = stageCount;
            restart();
        }
    }

    void restart()
    {
        std::fill (&z[0][0], &z[0][0] + 48, T());
        s[0] = s[1] = T();
    }

    void run (T* x, int channels, T rate)
    {
        const auto [sweepL, sweepR] = lfo.next (rate);
        const auto c = center.next(), r = range.next(), f = feedback.next(), t = texture.next();
        const auto loopGain = juce::jlimit (T (-0.99), T (0.99), f);

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto sweep = ch == 0 ? sweepL : sweepR;
            auto fb = c * std::pow (T (2), (T (2) * sweep - T (1)) * r);
            fb = std::max (T(), std::min (std::max (rate / 2 - 12, rate / 4), fb));
            const auto g = std::tan (fb * (static_cast<T> (juce::MathConstants<float>::pi) / rate));
            const auto G = g / (T (1) + g);
            const auto e = t >= T (1) ? t * std::abs (s[ch])
                           : t > T()  ? t * std::abs (s[ch]) + (T (1) - t) * s[ch]
                                      : s[ch];
            auto v = x[ch] - e;
            for (int k = 0; k < stages; ++k)
            {
                const auto w = (v - z[ch][k]) * G;
                const auto lp = z[ch][k] + w;
                z[ch][k] = lp + w;
                v = T (2) * lp - v;
            }
            x[ch] = v;
            s[ch] = forFeedback (v * loopGain);
        }
    }
};

template <typename T>
struct Chorus
{
    Ramp<T> feedback, depth, predelay;
    Lfo<T> lfo;
    History<T> line[2];
    T state[2] {};
    bool on = false;

    void set (T loopFeedback, T depthMs, T predelayMs, bool nowOn)
    {
        feedback.set (loopFeedback);
        depth.set (depthMs);
        predelay.set (predelayMs);

        // Switching a stage off resets it.
        if (std::exchange (on, nowOn) && !nowOn)
            clear();
    }

    void clear()
    {
        lfo.reset();
        for (auto* r : { &feedback, &depth, &predelay })
            r->jump (r->target);
        line[0].clear(), line[1].clear();
        state[0] = state[1] = T();
    }

    void run (T* x, int channels, T rate)
    {
        const auto [sweepL, sweepR] = lfo.next (rate);
        const auto pre = predelay.next(), d = depth.next(), f = feedback.next();
        const auto longest = static_cast<T> (4 + static_cast<int> (524.0 * static_cast<double> (rate) / 1000.0));

        for (int ch = 0; ch < channels; ++ch)
        {
            line[ch].push (x[ch] - state[ch]);
            auto delay = (std::min (T (524) - pre, d) * (ch == 0 ? sweepL : sweepR) + pre) * (rate / T (1000));
            delay = delay > T() ? std::min (delay, longest) : T();
            const auto whole = static_cast<int> (std::floor (delay));
            const auto y = line[ch].read (whole, delay - static_cast<T> (whole));
            x[ch] = y / (std::abs (f) + T (1));
            state[ch] = forFeedback (limitLoop (y) * f);
        }
    }
};

template <typename T>
struct Reference
{
    explicit Reference (PluginProcessor& p, double sampleRate)
        : processor (p)
        , rate (static_cast<T> (static_cast<float> (sampleRate)))
    {
        const auto steps = static_cast<int> (std::floor (sampleRate * 0.1));
        for (auto* ramp : ramps())
            ramp->steps = steps;

        // A second-order Butterworth high-pass at 110 Hz for this rate, normalised by a0.
        const auto K = std::tan (juce::MathConstants<double>::pi * 110.0 / sampleRate);
        const auto c = 1.0 / (1.0 + std::sqrt (2.0) * K + K * K);
        const double design[] { c, -2.0 * c, c, 2.0 * c * (K * K - 1.0), c * (1.0 - std::sqrt (2.0) * K + K * K) };
        for (size_t k = 0; k < 5; ++k)
            lowCut[k] = static_cast<T> (design[k]);

        // Prepared: every ramp at its target.
        sync();
        for (auto* ramp : ramps())
            ramp->jump (ramp->target);
    }

    std::vector<Ramp<T>*> ramps()
    {
        std::vector<Ramp<T>*> all { &delayMs, &driverFeedback, &panLfo.period, &panLfo.left, &panLfo.right,
                                    &mix,     &gainDb };
        for (auto* ph : { &phaser, &finalPhaser })
            all.insert (all.end(), { &ph->center, &ph->range, &ph->feedback, &ph->texture, &ph->lfo.period,
                                     &ph->lfo.left, &ph->lfo.right });
        for (auto* c : { &chorusA, &chorusB })
            all.insert (all.end(),
                        { &c->feedback, &c->depth, &c->predelay, &c->lfo.period, &c->lfo.left, &c->lfo.right });
        return all;
    }

    /** The host value of a parameter: 0..1, 1..12 for PLayers, 0/1 for a switch. */
    T host (const char* id) const { return static_cast<T> (processor.getModel().getRawParameterValue (id)->load()); }

    // Every stage setting from the host values, with the mappings of the design.
    void sync()
    {
        const auto period = [] (T x, T low, T high) { return low + (high - low) * std::pow (x, T (1.8)); };
        const auto stereoOn = host ("Stereo") != T();
        const auto half = stereoOn ? T (0.5) : T();
        const auto sine = host ("OscEnabled") != T();

        const auto delay = T (5) + T (95) * host ("DriverDelay");
        delayMs.set (delay);
        driverFeedback.set (host ("DriverFeedback"));
        stereo = stereoOn;
        panLfo.set (T (2) * delay / T (1000), T(), T(), sine);

        phaser.set (T (20) * std::pow (T (1000), host ("PFreq")), T (6) * host ("PRange"), T (0.5) * host ("TFeedback"),
                    host ("TFeedbackTexture"), 2 * static_cast<int> (host ("PLayers")));
        phaser.lfo.set (period (host ("PPeriod"), T (0.1), T (4)), half, T(), sine);

        finalPhaser.set (T (22), T (0.5), T(), T(), 2);
        finalPhaser.lfo.set (T (0.012), T(), half, sine);

        for (const auto stage : { 0, 1 })
        {
            auto& chorus = stage == 0 ? chorusA : chorusB;
            const auto id = [stage] (const char* kind) { return juce::String (kind) + (stage == 0 ? "_a" : "_b"); };
            const auto value = [&] (const char* kind) { return host (id (kind).toRawUTF8()); };
            const auto predelay = value ("CPredelay");
            chorus.lfo.set (period (value ("CPeriod"), T (0.01), T (4)), stage == 0 ? half : T(),
                            stage == 0 ? T() : half, sine);
            chorus.set (value ("CFeedback"), T (24) * std::pow (value ("CDepth"), T (1.35)),
                        T (0.1) + T (499.9) * predelay * predelay, value ("CEnabled") != T());
        }

        mix.set (host ("Mix"));
        gainDb.set (T (-24) + T (48) * host ("OutputGain"));
    }

    // Processes one host block in place, after reading the settings the block starts with.
    void process (juce::AudioBuffer<T>& buffer, int start, int n)
    {
        sync();
        const auto channels = juce::jmin (2, buffer.getNumChannels());

        for (int i = start; i < start + n; ++i)
        {
            T dry[2] {}, x[2] {};
            for (int ch = 0; ch < channels; ++ch)
                dry[ch] = buffer.getSample (ch, i);

            // Driver: pop, then push the input less the fed-back echo; delay 1 reads the last push.
            const auto ms = delayMs.next(), f = driverFeedback.next();
            const auto samples =
                static_cast<T> (juce::jmax (1.0, static_cast<double> (ms) / 1000.0 * static_cast<double> (rate)));
            const auto whole = static_cast<int> (std::floor (samples));
            for (int ch = 0; ch < channels; ++ch)
            {
                x[ch] = driverLine[ch].read (whole - 1, samples - static_cast<T> (whole));
                driverLine[ch].push (forFeedback (dry[ch] - f * limitLoop (x[ch])));
            }

            // The panner runs only with "Stereo" on; a mono block passes it unchanged.
            if (stereo)
            {
                const auto pan = T (-1) + panLfo.next (rate).first * T (2);
                const auto p = juce::jlimit (T(), T (1), (pan + T (1)) * T (0.5));
                if (channels == 2)
                {
                    x[0] = std::sqrt (T (1) - p) * (static_cast<T> (1.41421354f) * x[0]);
                    x[1] = std::sqrt (p) * (static_cast<T> (1.41421354f) * x[1]);
                }
            }

            phaser.run (x, channels, rate);

            if (chorusA.on && chorusB.on)
            {
                T b[2] { x[0], x[1] };
                chorusA.run (x, channels, rate);
                chorusB.run (b, channels, rate);
                for (int ch = 0; ch < channels; ++ch)
                    x[ch] = (x[ch] + b[ch]) * T (0.5);
            }
            else if (chorusA.on || chorusB.on)
            {
                (chorusA.on ? chorusA : chorusB).run (x, channels, rate);
            }

            finalPhaser.run (x, channels, rate);

            const auto m = mix.next(), db = gainDb.next();
            const auto gain = db > T (-100) ? std::pow (T (10), db * T (0.05)) : T();
            for (int ch = 0; ch < channels; ++ch)
            {
                auto& s = lowCutState[ch];
                const auto y = lowCut[0] * x[ch] + s[0];
                s[0] = lowCut[1] * x[ch] - lowCut[3] * y + s[1];
                s[1] = lowCut[2] * x[ch] - lowCut[4] * y;
                buffer.setSample (ch, i, ((T (1) - m) * dry[ch] + m * y) * gain);
            }
        }

        for (auto& s : lowCutState)
            for (auto& v : s)
                v = (v < T (-1.0e-8) || v > T (1.0e-8)) ? v : T();
    }

    /** The clear button's reset, as the design makes it at the start of a block: every memory
        cleared, every LFO back to the start of its cycle, every ramp at its target. */
    void clear()
    {
        for (auto* ramp : ramps())
            ramp->jump (ramp->target);
        for (auto& line : driverLine)
            line.clear();
        for (auto* lfo : { &panLfo, &phaser.lfo, &finalPhaser.lfo, &chorusA.lfo, &chorusB.lfo })
            lfo->reset();
        for (auto* ph : { &phaser, &finalPhaser })
            ph->restart();
        for (auto* c : { &chorusA, &chorusB })
            c->clear();
        for (auto& s : lowCutState)
            s[0] = s[1] = T();
    }

    /** A state load sets phaser P's stage count again, which restarts its chain from silence even
        when the count stays. */
    void restartPhaser() { phaser.restart(); }

    PluginProcessor& processor;
    const T rate;
    Ramp<T> delayMs, driverFeedback, mix, gainDb;
    bool stereo = true;
    Lfo<T> panLfo;
    History<T> driverLine[2];
    Phaser<T> phaser, finalPhaser;
    Chorus<T> chorusA, chorusB;
    T lowCut[5] {}, lowCutState[2][2] {};
};

} // namespace tw::test::model
