#pragma once

#include <qmrk_dsp/qmrk_dsp.h>

/** The clear button's reset as a transition: the wet path fades out, the stages are reset while
    it is silent, and the signal entering the wet path fades back in, so that what the stages
    then build up starts smoothly too. Audio thread only, after prepare.
*/
class ClearFade
{
public:
    using Block = juce::dsp::AudioBlock<float>;

    void prepare (double sampleRate, int maximumBlockSize, double seconds)
    {
        for (auto* fade : { &fadingOut, &fadingIn })
        {
            fade->setSeconds (seconds);
            fade->prepare (sampleRate);
        }

        outgoing.resize (static_cast<size_t> (juce::jmax (1, maximumBlockSize)));
        incoming.resize (outgoing.size());
    }

    /** A reset was asked for: the wet path starts fading out (one already fading carries on).
        False when fades have no length: the stages are then to be reset at once. */
    [[nodiscard]] bool start() noexcept
    {
        if (!fadingOut.isRunning())
            fadingOut.start();

        return fadingOut.isEnabled();
    }

    /** The stages were reset at once: nothing fades any more. */
    void stop() noexcept
    {
        fadingOut.stop();
        fadingIn.stop();
    }

    /** Before the wet path: the signal entering it, faded in after a reset. */
    void fadeInput (Block& block) noexcept
    {
        if (fadingIn.isRunning())
            apply (fadingIn, block, incoming);
    }

    /** After the wet path: fades it out; true when it has gone silent, and from the end of the
        block the stages can be reset (then call resetDone()). */
    [[nodiscard]] bool fadeOutput (Block& block) noexcept
    {
        if (!fadingOut.isRunning())
            return false;

        apply (fadingOut, block, outgoing);
        return !fadingOut.isRunning();
    }

    /** The stages were reset after fadeOutput() returned true: the input fades in. */
    void resetDone() noexcept { fadingIn.start(); }

private:
    void apply (qmrk_dsp::Crossfade<float>& fade, Block& block, const std::vector<float>& gains) noexcept
    {
        const auto n = juce::jmin (block.getNumSamples(), outgoing.size());
        fade.next (outgoing.data(), incoming.data(), n);

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), gains.data(), static_cast<int> (n));
    }

    qmrk_dsp::Crossfade<float> fadingOut, fadingIn;
    std::vector<float> outgoing, incoming;
};
