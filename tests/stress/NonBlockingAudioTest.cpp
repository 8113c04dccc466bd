// The audio thread never waits for a lock another thread holds, and a thread that changes settings
// never waits for the audio thread: every lock a non-audio thread can take is held here while
// blocks are processed and requests are made.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ProcessorInspector.h"
#include "TestHelpers.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Generous: a block takes microseconds; only a wait for the holder could take this long.
constexpr auto deadline = std::chrono::seconds (20);
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** Every stage argument of the processor: the locks its setters, labels and configuration take. */
std::vector<qmrk_dsp::Arg<float>*> allArguments (PluginProcessor& p)
{
    using Standard = qmrk_dsp::Oscillator<float>::Standard;
    std::vector<qmrk_dsp::Arg<float>*> args;

    const auto addOscillator = [&args] (qmrk_dsp::Oscillator<float>& osc)
    {
        for (const auto which : { Standard::phaseLeft, Standard::phaseRight, Standard::minimumOutput,
                                  Standard::maximumOutput, Standard::period })
            args.push_back (&osc.get (which));
        args.push_back (&osc.getTypeArg());
        if (auto* shape = osc.getShapeArg())
            args.push_back (shape);
    };

    auto& driver = ProcessorInspector::driver (p);
    args.insert (args.end(),
                 { &driver.delay, &driver.feedback, &driver.stereo, &driver.mixer.mix, &driver.panner.depth });
    addOscillator (driver.panner.oscillator);

    auto& chain = ProcessorInspector::chain (p);
    for (auto* phaser : { &chain.phaser, &chain.finalPhaser })
    {
        args.insert (args.end(), { &phaser->range, &phaser->mix, &phaser->feedback, &phaser->texture,
                                   &phaser->centerFreq, &phaser->stages });
        addOscillator (phaser->oscillator);
    }
    for (auto* chorus : { &chain.chorusA, &chain.chorusB })
    {
        args.insert (args.end(), { &chorus->mix, &chorus->feedback, &chorus->depth, &chorus->predelay });
        addOscillator (chorus->oscillator);
    }
    args.insert (args.end(), { &chain.mixer.mix, &chain.chorusAOn, &chain.chorusBOn });
    args.insert (args.end(), { &ProcessorInspector::mixer (p).mix, &ProcessorInspector::output (p).gain,
                               &ProcessorInspector::oscSwitch (p) });
    return args;
}

/** Holds every argument lock of a processor on a thread of its own until released or the deadline. */
class LockHolder
{
public:
    explicit LockHolder (PluginProcessor& p)
        : thread (
              [this, args = allArguments (p)]
              {
                  std::vector<std::unique_ptr<juce::SpinLock::ScopedLockType>> held;
                  for (auto* arg : args)
                      held.push_back (std::make_unique<juce::SpinLock::ScopedLockType> (arg->lock));
                  holding = true;

                  const auto until = Clock::now() + deadline;
                  while (!released && Clock::now() < until)
                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
              })
    {
        while (!holding)
            std::this_thread::yield();
    }

    ~LockHolder()
    {
        released = true;
        thread.join();
    }

private:
    std::atomic<bool> holding { false }, released { false };
    std::thread thread;
};

void prepare (PluginProcessor& p)
{
    p.prepareToPlay (rate, blockSize);

    // Past every ramp, so that the last published values are the values.
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < static_cast<int> (rate * 0.2) / blockSize; ++i)
    {
        silence.clear();
        p.processBlock (silence, midi);
    }
}

/** Runs fn on a thread of its own; true when it finished before the deadline. */
template <typename Fn>
bool finishesInTime (Fn&& fn)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] { fn(), done = true; });
    const auto until = Clock::now() + deadline;
    while (!done && Clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    const auto inTime = done.load();
    worker.join(); // only returns early if nothing waited
    return inTime;
}

} // namespace

TEST (NonBlockingAudio, BlocksRunOnWhileEveryArgumentLockIsHeldElsewhere)
{
    tw::test::IsolatedHome home;
    PluginProcessor held, free;
    for (auto* p : { &held, &free })
    {
        for (const auto& [id, value] :
             { std::pair { "PLayers", 12.0f }, { "CEnabled_b", 1.0f }, { "TFeedback", 0.8f } })
            tw::test::setParameter (*p, id, value);
        prepare (*p);
    }

    juce::Random random (5);
    auto differing = 0;
    {
        const LockHolder holder (held);
        EXPECT_TRUE (finishesInTime (
            [&]
            {
                juce::MidiBuffer midi;
                for (int block = 0; block < 100; ++block)
                {
                    juce::AudioBuffer<float> a (2, blockSize);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            a.setSample (ch, i, random.nextFloat() - 0.5f);
                    auto b = a;
                    held.processBlock (a, midi);
                    free.processBlock (b, midi);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            differing += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
                }
            }));
    }

    // Every value was idle: the last published ones are the values, so nothing may differ.
    EXPECT_EQ (differing, 0);
}

TEST (NonBlockingAudio, RequestsNeverWaitAndTakeEffectOnceTheLocksAreFree)
{
    tw::test::IsolatedHome home;
    PluginProcessor p;
    prepare (p);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    auto finite = true;
    std::thread audio (
        [&]
        {
            juce::Random random (9);
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> buffer (2, blockSize);
            while (!stop)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
                p.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    finite = finite && std::isfinite (buffer.getMagnitude (ch, 0, blockSize));
                ++blocks;
            }
        });

    {
        const LockHolder holder (p);

        // Each kind of request, as the message thread or host automation would make it.
        EXPECT_TRUE (finishesInTime (
            [&]
            {
                tw::test::setParameter (p, "CEnabled_a", 0.0f); // switch off and reset
                tw::test::setParameter (p, "PLayers", 3.0f);    // stage count
                tw::test::setParameter (p, "OscEnabled", 0.0f); // oscillator shape
                tw::test::setParameter (p, "Stereo", 0.0f);
                tw::test::setParameter (p, "DriverDelay", 0.25f); // ramped values
                tw::test::setParameter (p, "Mix", 0.8f);
                p.reset(); // the clear button
            }));

        const auto before = blocks.load();
        while (blocks < before + 10)
            std::this_thread::yield();
    }

    // Once the locks are free the audio thread carries every request out.
    const auto before = blocks.load();
    while (blocks < before + static_cast<int> (rate * 0.2) / blockSize)
        std::this_thread::yield();
    stop = true;
    audio.join();

    auto& chain = ProcessorInspector::chain (p);
    EXPECT_TRUE (finite);
    EXPECT_FALSE (chain.chorusAOn.isOn());
    EXPECT_EQ (chain.phaser.getNumStages(), 6);
    EXPECT_EQ (chain.phaser.oscillator.getType(), qmrk_dsp::Oscillator<float>::constShape);
    EXPECT_FLOAT_EQ (chain.phaser.oscillator.getShapeArg()->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ (ProcessorInspector::driver (p).delay.getCurrentValue(), 5.0f + 95.0f * 0.25f);
    EXPECT_FLOAT_EQ (ProcessorInspector::mixer (p).mix.getCurrentValue(), 80.0f);
    EXPECT_FLOAT_EQ (chain.phaser.oscillator.getPhaseL().getCurrentValue(), 0.0f);
}
