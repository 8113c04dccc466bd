// Structural changes made as transitions: each stage with a fade length against the same stage
// changing at once (the design's instant change, which the other DSP tests hold against the
// design). A transition may only touch the moments around the change: after it, the output is the
// instant change's, sample for sample.
#include <gtest/gtest.h>

#include "DspTestUtils.h"

using namespace qmrk_dsp;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr double fadeSeconds = 0.02;
constexpr int fadeSamples = 960;

/** Samples from `from` on (to the end) that differ between the two buffers. */
int differingFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    auto count = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
            count += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
    return count;
}

/** The largest difference between the two buffers from sample `from` on. */
float largestDifferenceFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

/** Runs both stages over the same input in blocks, calling change (stage) before the block that
    starts at each of the given samples; returns both outputs. */
template <typename Stage>
std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>>
runBoth (Stage& fading, Stage& instant, const juce::AudioBuffer<float>& input, const std::vector<int>& changesAt,
         const std::function<void (Stage&, int)>& change)
{
    auto a = input, b = input;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        for (size_t c = 0; c < changesAt.size(); ++c)
        {
            if (changesAt[c] == start)
            {
                change (fading, static_cast<int> (c));
                change (instant, static_cast<int> (c));
            }
        }

        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        for (auto [stage, buffer] : { std::pair { &fading, &a }, std::pair { &instant, &b } })
        {
            auto block = tw::test::Block (*buffer).getSubBlock (static_cast<size_t> (start), static_cast<size_t> (n));
            stage->process (block, block);
        }
    }
    return { a, b };
}
} // namespace

TEST (Crossfade, GainsFollowTheirLawAndEndExactly)
{
    for (const auto law : { Crossfade<float>::Law::equalPower, Crossfade<float>::Law::equalGain })
    {
        Crossfade<float> fade (law);
        fade.setSeconds (0.001);
        fade.prepare (48000.0);
        ASSERT_EQ (fade.getLengthInSamples(), 48);
        EXPECT_FALSE (fade.isRunning()) << "prepared, nothing fades";

        fade.start();
        std::vector<float> out (60), in (60);
        fade.next (out.data(), in.data(), 60);
        EXPECT_FALSE (fade.isRunning());

        for (size_t i = 0; i < 60; ++i)
        {
            // Sample i is at t = (i + 1) / 48 of the way.
            const auto t = juce::jmin (1.0, static_cast<double> (i + 1) / 48.0);
            const auto eased = t * t * (3.0 - 2.0 * t); // smoothstep
            const auto incoming = law == Crossfade<float>::Law::equalPower
                                      ? std::sin (juce::MathConstants<double>::halfPi * eased)
                                      : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t);
            const auto outgoing = law == Crossfade<float>::Law::equalPower
                                      ? std::cos (juce::MathConstants<double>::halfPi * eased)
                                      : 1.0 - incoming;
            EXPECT_NEAR (in[i], incoming, 1.0e-6) << i;
            EXPECT_NEAR (out[i], outgoing, 1.0e-6) << i;
        }

        for (size_t i = 47; i < 60; ++i)
        {
            EXPECT_EQ (in[i], 1.0f) << "from the last sample of the fade on, exactly the incoming signal";
            EXPECT_EQ (out[i], 0.0f);
        }
    }

    Crossfade<float> none;
    none.prepare (48000.0);
    EXPECT_FALSE (none.isEnabled()) << "without a length every change is instant";
}

TEST (StageTransitions, ANewStageCountFadesInAndThenIsTheInstantOne)
{
    Phaser<float> fading, instant;
    for (auto* p : { &fading, &instant })
    {
        p->mix.fixValue (100.0f);
        p->feedback.setValue (40.0f, false,
                              true); // the feedback loop runs: the new chain is the instant one all the same
        p->setNumStages (4);
    }
    fading.setStageFadeSeconds (fadeSeconds);
    for (auto* p : { &fading, &instant })
        p->prepareAndReset (tw::test::makeSpec (rate, blockSize, 2));

    const auto input = tw::test::noise (2, 8192, 0.5f, 41);
    const auto [a, b] =
        runBoth<Phaser<float>> (fading, instant, input, { 2048 }, [] (Phaser<float>& p, int) { p.setNumStages (18); });

    EXPECT_EQ (differingFrom (a, b, 0, 2048), 0) << "nothing changes before the change";
    EXPECT_GT (differingFrom (a, b, 2048, 2048 + fadeSamples), fadeSamples) << "the fade makes its own sound";
    EXPECT_EQ (differingFrom (a, b, 2048 + fadeSamples, 8192), 0) << "after the fade, the instant change's sound";
}

TEST (StageTransitions, AChorusSwitchFadesAndThenIsTheInstantOne)
{
    // Both ways, each switch, and both at once; the chorus loops run.
    struct Case
    {
        bool a0, b0, a1, b1;
    };
    for (const auto c :
         { Case { true, true, false, true }, Case { true, true, true, false }, Case { false, true, true, true },
           Case { true, false, true, true }, Case { true, true, false, false }, Case { false, false, true, true },
           Case { true, false, false, true } })
    {
        SCOPED_TRACE (std::to_string (c.a0) + std::to_string (c.b0) + " to " + std::to_string (c.a1) +
                      std::to_string (c.b1));
        Zarader<float> fading, instant;
        for (auto* z : { &fading, &instant })
        {
            z->mixer.mix.fixValue (100.0f);
            for (auto* chorus : { &z->chorusA, &z->chorusB })
            {
                chorus->mix.fixValue (100.0f);
                chorus->feedback.setValue (60.0f, false, true);
                chorus->predelay.setValue (3.0f, false, true);
            }
            z->setChorusOn (0, c.a0);
            z->setChorusOn (1, c.b0);
        }
        fading.setChorusFadeSeconds (fadeSeconds);
        for (auto* z : { &fading, &instant })
            z->prepareAndReset (tw::test::makeSpec (rate, blockSize, 2));

        const auto input = tw::test::noise (2, 24000, 0.5f, 42);
        const auto [a, b] = runBoth<Zarader<float>> (fading, instant, input, { 2048 },
                                                     [c] (Zarader<float>& z, int)
                                                     {
                                                         z.setChorusOn (0, c.a1);
                                                         z.setChorusOn (1, c.b1);
                                                     });

        EXPECT_EQ (differingFrom (a, b, 0, 2048), 0);
        EXPECT_GT (differingFrom (a, b, 2048, 2048 + fadeSamples), 0);

        // After the fade a chorus that came in still holds its faded-in start in its line and
        // loop, and the last phaser (2 stages around 22 Hz) its memory of the fade: both die
        // away within 0.3 s here, and the sound is the instant change's.
        const auto settled = 2048 + fadeSamples + static_cast<int> (0.3 * rate);
        EXPECT_LT (largestDifferenceFrom (a, b, settled), 1.0e-6f);
    }
}

TEST (StageTransitions, AChorusSwitchedOffAndOnBeforeTheNextBlockStillRestartsFromSilence)
{
    Zarader<float> chain;
    chain.mixer.mix.fixValue (100.0f);
    chain.setChorusOn (1, false);
    auto& chorus = chain.chorusA;
    chorus.predelay.setRange (0.1f, 500.0f);
    chorus.predelay.setValue (500.0f, false, true); // the line holds the last half second
    chorus.depth.setRange (0.0f, 24.0f);
    chorus.depth.setValue (0.0f, false, true);
    chain.setChorusFadeSeconds (fadeSeconds);
    chain.prepareAndReset (tw::test::makeSpec (rate, blockSize, 2));

    auto loud = tw::test::noise (2, 48000, 0.5f, 43);
    tw::test::processInBlocks (chain, loud, blockSize);

    chain.setChorusOn (0, false);
    chain.setChorusOn (0, true);

    // Out (a fade), reset, back in (another fade), on a quiet input.
    auto quiet = tw::test::makeSignal (2, 3 * fadeSamples, [] (int, int) { return 0.0f; });
    tw::test::processInBlocks (chain, quiet, blockSize);
    EXPECT_FALSE (chain.isSectionFading());
    EXPECT_TRUE (chain.chorusAOn.isOn());

    // Reading 500 ms back reaches what the line held before the stage came back: nothing.
    auto probe = tw::test::makeSignal (2, 9600, [] (int, int) { return 0.0f; });
    tw::test::processInBlocks (chorus, probe, blockSize);
    EXPECT_EQ (tw::test::peak (probe, 0, 9600), 0.0f);
}

TEST (StageTransitions, AnLfoShapeChangeGlidesAndThenIsTheInstantOne)
{
    // Sine to mid-sweep and back, as the LFO master switch moves every LFO; a third oscillator
    // keeps sweeping, for what the glide leaves from.
    Oscillator<float> gliding ("Osc Type"), instant ("Osc Type"), sweeping ("Osc Type");
    gliding.setGlideSeconds (fadeSeconds);
    for (auto* osc : { &gliding, &instant, &sweeping })
    {
        osc->getPeriod().setValue (0.05f, false, true);
        osc->getPhaseR().setValue (0.25f, false, true);
        osc->prepare (tw::test::makeSpec (rate, blockSize, 2));
    }

    std::vector<std::vector<float>> g (2, std::vector<float> (blockSize)), i (g), s (g);
    auto between = 0, outside = 0, differentAfter = 0, differentDuring = 0;

    for (int block = 0; block < 40; ++block)
    {
        const auto start = block * blockSize;
        const auto toConst = start == 2048, toSine = start == 6144;
        if (toConst || toSine)
        {
            for (auto* osc : { &gliding, &instant })
            {
                osc->setType (toConst ? Oscillator<float>::constShape : Oscillator<float>::sineShape);
                if (toConst)
                    osc->setShapeValue (0.5f);
            }
        }

        gliding.renderStereo (g, blockSize);
        instant.renderStereo (i, blockSize);
        sweeping.renderStereo (s, blockSize);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            for (int k = 0; k < blockSize; ++k)
            {
                const auto t = start + k;
                const auto inGlide = (t >= 2048 && t < 2048 + fadeSamples) || (t >= 6144 && t < 6144 + fadeSamples);
                const auto v = g[ch][(size_t) k];
                if (!inGlide)
                {
                    differentAfter += v != i[ch][(size_t) k] ? 1 : 0;
                    continue;
                }

                differentDuring += v != i[ch][(size_t) k] ? 1 : 0;
                const auto low = juce::jmin (0.5f, s[ch][(size_t) k]), high = juce::jmax (0.5f, s[ch][(size_t) k]);
                (v >= low - 1.0e-6f && v <= high + 1.0e-6f ? between : outside) += 1;
            }
        }
    }

    EXPECT_EQ (differentAfter, 0) << "away from the glides, the instant change's output";
    EXPECT_GT (differentDuring, fadeSamples) << "a glide, not a jump";
    EXPECT_EQ (outside, 0) << "the glide runs between the sweep and mid-sweep";
    EXPECT_EQ (between, 2 * 2 * fadeSamples);
}

TEST (StageTransitions, TheAutoPannerFadesAndThenIsTheInstantOne)
{
    StereoDelay<float> fading, instant;
    for (auto* d : { &fading, &instant })
    {
        d->mixer.mix.fixValue (100.0f);
        d->delay.setRange (5.0f, 100.0f);
        d->delay.setValue (10.0f, false, true);
        d->feedback.setValue (40.0f, false, true);
        d->panner.oscillator.getPeriod().setValue (0.02f, false, true);
    }
    fading.setStereoFadeSeconds (fadeSeconds);
    for (auto* d : { &fading, &instant })
        d->prepareAndReset (tw::test::makeSpec (rate, blockSize, 2));

    // Off, and on again later: the panner stood still while off, in both.
    const auto input = tw::test::noise (2, 12288, 0.5f, 44);
    const auto [a, b] = runBoth<StereoDelay<float>> (fading, instant, input, { 2048, 6144 },
                                                     [] (StereoDelay<float>& d, int change)
                                                     { d.stereo.setValue (change == 0 ? 0.0f : 1.0f, false, true); });

    EXPECT_EQ (differingFrom (a, b, 0, 2048), 0);
    EXPECT_GT (differingFrom (a, b, 2048, 2048 + fadeSamples), 0);
    EXPECT_EQ (differingFrom (a, b, 2048 + fadeSamples, 6144), 0);
    EXPECT_GT (differingFrom (a, b, 6144, 6144 + fadeSamples), 0);
    EXPECT_EQ (differingFrom (a, b, 6144 + fadeSamples, 12288), 0);
}
