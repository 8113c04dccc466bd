/*
 * Checks the chain against the same stages wired by hand. With both chorus switches off it must
 * equal two phasers in series. With choruses on it must equal a phaser, the switched-on chorus
 * stages (averaged when both run) and a final phaser. Other tests cover a dry mix, frozen sweeps,
 * mono against stereo, and switches changed from a second thread. Each stage is prepared by the
 * local prepare helper, fed seeded noise in 256-sample blocks, and compared bit for bit by
 * expectIdentical.
 */
#include <gtest/gtest.h>

#include "DspTestUtils.h"

#include <thread>

using namespace qmrk_dsp;

namespace
{
// Preparing and processing share this size, so the chain and the hand-built stages see the same
// block boundaries. The 3000-sample inputs split into 11 full blocks and a last one of 184.
constexpr int blockSize = 256;
constexpr double rate = 44100.0;

template <typename Stage>
void prepare (Stage& stage, int channels = 2)
{
    stage.prepareAndReset (tw::test::makeSpec (rate, blockSize, channels));
}

// Exact equality with no tolerance, so any difference in operation order between the chain and the
// reference shows up. ASSERT_EQ ends only this helper at the first mismatch and reports its
// channel and sample.
void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

// The chain with its own mix fixed fully wet, as the plug-in runs it, and the chorus switches given.
struct Chain
{
    Zarader<float> zarader;

    // The mix is fixed at 100, so only the wet chain reaches the output. Each switch takes 1 for
    // on and 0 for off.
    Chain (bool aOn, bool bOn)
    {
        zarader.mixer.mix.fixValue (100.0f);
        zarader.chorusAOn.setValue (aOn ? 1.0f : 0.0f, false, true);
        zarader.chorusBOn.setValue (bOn ? 1.0f : 0.0f, false, true);
    }
};

// Gives chorus B settings unlike A's defaults. They are applied to the chain's chorusB and to the
// reference stage alike, so the parallel test averages two different signals.
void makeChorusB (ChorusStage<float>& chorus)
{
    chorus.feedback.setValue (30.0f, false, true);
    chorus.predelay.setValue (11.0f, false, true);
    chorus.oscillator.getPeriod().setValue (0.3f, false, true);
}
} // namespace

TEST (EffectChain, WithBothChorusesOffTheTwoPhasersRunInSeries)
{
    Chain chain (false, false);
    Phaser<float> first, last;
    prepare (chain.zarader);
    prepare (first);
    prepare (last);

    const auto input = tw::test::noise (2, 3000, 0.5f, 1);
    auto viaChain = input;
    auto viaStages = input;
    tw::test::processInBlocks (chain.zarader, viaChain, blockSize);
    tw::test::processInBlocks (first, viaStages, blockSize);
    tw::test::processInBlocks (last, viaStages, blockSize);

    expectIdentical (viaChain, viaStages);
}

TEST (EffectChain, ParallelChorusesAreAveraged)
{
    Chain chain (true, true);
    makeChorusB (chain.zarader.chorusB);
    Phaser<float> first, last;
    ChorusStage<float> a (524.0f), b (524.0f);
    makeChorusB (b);

    for (auto* stage : std::initializer_list<Processor<float>*> { &chain.zarader, &first, &last, &a, &b })
        prepare (*stage);

    const auto input = tw::test::noise (2, 3000, 0.5f, 2);
    auto viaChain = input;
    tw::test::processInBlocks (chain.zarader, viaChain, blockSize);

    auto viaStages = input;
    tw::test::processInBlocks (first, viaStages, blockSize);
    // Copies the first phaser's output before chorus A overwrites viaStages in place, so both
    // chorus branches start from the same signal.
    auto branch = viaStages;
    tw::test::processInBlocks (a, viaStages, blockSize);
    tw::test::processInBlocks (b, branch, blockSize);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Sum, then halve, giving (A + B) / 2: for example 0.4 and 0.2 give 0.3. The order must
        // match the chain's, since the comparison is exact.
        juce::FloatVectorOperations::add (viaStages.getWritePointer (ch), branch.getReadPointer (ch), 3000);
        juce::FloatVectorOperations::multiply (viaStages.getWritePointer (ch), 0.5f, 3000);
    }

    tw::test::processInBlocks (last, viaStages, blockSize);
    expectIdentical (viaChain, viaStages);
}

TEST (EffectChain, IdenticalParallelChorusesSoundLikeOne)
{
    // Both choruses have the same settings, and (x + x) * 0.5 gives back x exactly in floating
    // point, so two copies must be bit-identical to one.
    Chain both (true, true);
    Chain single (true, false);
    prepare (both.zarader);
    prepare (single.zarader);

    auto a = tw::test::noise (2, 3000, 0.5f, 3);
    auto b = a;
    tw::test::processInBlocks (both.zarader, a, blockSize);
    tw::test::processInBlocks (single.zarader, b, blockSize);
    expectIdentical (a, b);
}

TEST (EffectChain, OnlyTheSwitchedOnChorusRuns)
{
    Chain chain (false, true);
    makeChorusB (chain.zarader.chorusB);
    Phaser<float> first, last;
    ChorusStage<float> b (524.0f);
    makeChorusB (b);

    for (auto* stage : std::initializer_list<Processor<float>*> { &chain.zarader, &first, &last, &b })
        prepare (*stage);

    const auto input = tw::test::noise (2, 3000, 0.5f, 4);
    auto viaChain = input;
    auto viaStages = input;
    tw::test::processInBlocks (chain.zarader, viaChain, blockSize);

    for (auto* stage : std::initializer_list<Processor<float>*> { &first, &b, &last })
        tw::test::processInBlocks (*stage, viaStages, blockSize);

    expectIdentical (viaChain, viaStages);
    // A phase still at 0 after 3000 samples shows the switched-off stage's oscillator was never
    // advanced.
    EXPECT_EQ (chain.zarader.chorusA.oscillator.getPhase(), 0.0f) << "the switched-off stage stands still";
}

TEST (EffectChain, DryChainMixIsTheInput)
{
    Zarader<float> chain;
    chain.mixer.mix.setValue (0.0f, false, true);
    prepare (chain);

    const auto input = tw::test::noise (2, 2000, 0.5f, 5);
    auto buffer = input;
    tw::test::processInBlocks (chain, buffer, blockSize);
    expectIdentical (buffer, input);
}

TEST (EffectChain, FrozenSweepsMakeTheChainTimeInvariant)
{
    // With every oscillator resting at Const 0.5 a periodic input gives a periodic output.
    const auto maxDifferenceOverOnePeriod = [] (bool freeze)
    {
        Chain chain (true, true);
        auto& z = chain.zarader;

        for (auto* osc :
             { &z.phaser.oscillator, &z.finalPhaser.oscillator, &z.chorusA.oscillator, &z.chorusB.oscillator })
        {
            // Frozen, every oscillator holds shape value 0.5. Unfrozen, sine sweeps make the
            // output drift from one period to the next, which the second expectation requires to
            // exceed 0.01.
            osc->setType (freeze ? Oscillator<float>::constShape : Oscillator<float>::sineShape);
            osc->setShapeValue (0.5f);
        }

        prepare (z);
        auto buffer = tw::test::makeSignal (
            2, 88200, [] (int, int i) { return std::sin (6.2831855f * static_cast<float> (i % 100) / 100.0f); });
        tw::test::processInBlocks (z, buffer, blockSize);

        auto difference = 0.0f;
        // The input repeats every 100 samples, and 88200 samples is two seconds at 44100 Hz. The
        // comparison leaves out the first 1.5 s (66150 samples) and stops at 88100, so i + 100
        // stays inside the buffer.
        for (int i = 66150; i < 88100; ++i)
            difference = juce::jmax (difference, std::abs (buffer.getSample (0, i) - buffer.getSample (0, i + 100)));

        return difference;
    };

    EXPECT_LT (maxDifferenceOverOnePeriod (true), 1.0e-4f);
    EXPECT_GT (maxDifferenceOverOnePeriod (false), 1.0e-2f);
}

TEST (EffectChain, MonoChainProcessesOneChannel)
{
    Chain mono (true, true);
    Chain stereo (true, true);
    prepare (mono.zarader, 1);
    prepare (stereo.zarader, 2);

    const auto input = tw::test::noise (1, 3000, 0.5f, 7);
    auto one = input;
    // Both chains get the same signal. The stereo result's channel 0 must match the mono result
    // exactly, so channel 0's processing cannot depend on the second channel.
    auto two = tw::test::makeSignal (2, 3000, [&] (int, int i) { return input.getSample (0, i); });
    tw::test::processInBlocks (mono.zarader, one, blockSize);
    tw::test::processInBlocks (stereo.zarader, two, blockSize);

    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (one.getSample (0, i), two.getSample (0, i)) << i;
}

TEST (EffectChain, ChorusSwitchesAndResetsFromAnotherThread)
{
    Chain chain (true, true);
    prepare (chain.zarader);
    std::atomic<bool> done { false };

    std::thread parameterThread (
        [&]
        {
            // Stops after 500 rounds or once processing is done. Each round flips chorus A,
            // requests a reset whenever it switches A off, and sets the phaser to an even stage
            // count from 2 to 24 (2 + 2 * 11).
            for (int k = 0; k < 500 && !done.load(); ++k)
            {
                const auto on = (k % 2) == 0;
                chain.zarader.chorusAOn.setValue (on ? 1.0f : 0.0f, false, true);
                if (!on)
                    chain.zarader.chorusA.requestReset();
                chain.zarader.phaser.setNumStages (2 + 2 * (k % 12));
            }
        });

    auto buffer = tw::test::noise (2, blockSize * 200, 0.5f, 8);
    tw::test::processInBlocks (chain.zarader, buffer, blockSize);
    done = true;
    parameterThread.join();

    EXPECT_TRUE (tw::test::allFinite (buffer));
}
