// The stages slice a block longer than the prepared size themselves: the output is the same,
// sample for sample, as for that input fed in prepared-size blocks.
#include "DspTestUtils.h"
#include "OversizedBlockSuite.h"

namespace oversized
{
/** A stage prepared at 44100 Hz for stereo blocks of blockSize, given the whole input of
    longBlock samples in one call. */
template <typename Stage, int blockSize, int longBlock>
struct StageSubject
{
    using Target = Stage;
    static constexpr int preparedBlock = blockSize;
    static constexpr int oversizedBlock = longBlock;
    static constexpr int referenceBlock = blockSize;
    static constexpr float tolerance = 0.0f;

    static void process (Stage& stage, juce::AudioBuffer<float>& section)
    {
        tw::test::Block block (section);
        stage.process (block, block);
    }

    static void prepare (Stage& stage) { stage.prepareAndReset (tw::test::makeSpec (44100.0, blockSize, 2)); }

    static juce::AudioBuffer<float> noise (float amplitude, int seed)
    {
        return tw::test::noise (2, longBlock, amplitude, seed);
    }
};

// The output gain at -6 dB: every sample is the input's times 10^(-6/20).
struct Gain : StageSubject<qmrk_dsp::Gain<float>, 256, 256 * 3 + 17>
{
    static std::unique_ptr<Target> make()
    {
        auto stage = std::make_unique<Target> ("Output Gain", -120.0f, 24.0f, 0.0f, "dB");
        prepare (*stage);
        stage->gain.setValue (-6.0f, false, true);
        return stage;
    }

    static juce::AudioBuffer<float> input() { return noise (1.0f, 42); }

    static void expectDesign (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
    {
        const auto factor = std::pow (10.0f, -0.3f);

        for (int ch = 0; ch < in.getNumChannels(); ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_FLOAT_EQ (out.getSample (ch, i), in.getSample (ch, i) * factor) << ch << ", " << i;
    }
};

// The driver stage as the plug-in configures it, with feedback and the auto-panner on.
struct Driver : StageSubject<qmrk_dsp::StereoDelay<float>, 512, 512 * 3 + 17>
{
    static std::unique_ptr<Target> make()
    {
        auto stage = std::make_unique<Target>();
        stage->mixer.mix.fixValue (100.0f);
        stage->delay.setRange (5.0f, 100.0f);
        stage->setMaximumDelayInSamples (4414);
        stage->delay.setValue (10.0f, false, true);
        stage->feedback.setValue (40.0f, false, true);
        stage->stereo.setValue (1.0f, false, true);
        prepare (*stage);
        return stage;
    }

    static juce::AudioBuffer<float> input() { return noise (0.5f, 17); }
};

// The effect chain fully wet with both choruses on.
struct Chain : StageSubject<qmrk_dsp::Zarader<float>, 256, 256 * 4 + 33>
{
    static std::unique_ptr<Target> make()
    {
        auto chain = std::make_unique<Target>();
        chain->mixer.mix.fixValue (100.0f);
        chain->chorusAOn.setValue (1.0f, false, true);
        chain->chorusBOn.setValue (1.0f, false, true);
        prepare (*chain);
        return chain;
    }

    static juce::AudioBuffer<float> input() { return noise (0.5f, 6); }
};
} // namespace oversized

namespace tw::test
{
using StageSubjects = ::testing::Types<oversized::Gain, oversized::Driver, oversized::Chain>;
INSTANTIATE_TYPED_TEST_SUITE_P (OversizedBlock, OversizedBlock, StageSubjects, TypeIndexNames);
} // namespace tw::test
