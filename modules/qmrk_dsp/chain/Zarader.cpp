namespace qmrk_dsp
{
template <typename SampleType>
Zarader<SampleType>::Zarader()
    : chorusA (chorusMaxDelayMs)
    , chorusB (chorusMaxDelayMs)
    , chorusAOn (true, "Enabled")
    , chorusBOn (true, "Enabled")
    , sectionFade (Crossfade<SampleType>::Law::equalPower)
{
}

template <typename SampleType>
void Zarader<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    this->storeSampleRate (spec);
    phaser.prepareAndReset (spec);
    finalPhaser.prepareAndReset (spec);
    chorusA.prepareAndReset (spec);
    chorusB.prepareAndReset (spec);
    mixer.prepare (spec);

    const auto channels = static_cast<int> (spec.numChannels);
    const auto samples = static_cast<int> (spec.maximumBlockSize);
    bufferA.setSize (channels, samples, true, false, true);
    bufferB.setSize (channels, samples, true, false, true);
    bufferC.setSize (channels, samples, true, false, true);
    capacity = spec.maximumBlockSize;

    sectionFade.prepare (static_cast<double> (this->sampleRate));
    fadeOut.resize (spec.maximumBlockSize, SampleType());
    fadeIn.resize (spec.maximumBlockSize, SampleType());
}

template <typename SampleType>
void Zarader<SampleType>::reset()
{
    const auto rate = static_cast<double> (this->sampleRate);
    phaser.reset();
    finalPhaser.reset();
    chorusAOn.prepareRamp (rate, Arg<SampleType>::rampSeconds);
    chorusA.reset();
    chorusBOn.prepareRamp (rate, Arg<SampleType>::rampSeconds);
    chorusB.reset();
    mixer.reset();

    // Both stages start from silence: the section is the switches' as they stand, without a fade.
    sectionFade.stop();
    switchedOffA.store (false);
    switchedOffB.store (false);
    running = incoming = Section { chorusAOn.isOn(), chorusBOn.isOn() };
}

template <typename SampleType>
void Zarader<SampleType>::setChorusOn (int stage, bool on) noexcept
{
    (stage > 0 ? chorusBOn : chorusAOn).setValue (on ? SampleType (1) : SampleType(), false, true);

    // Flagged after the switch, so the chain never finds the flag without the switch change.
    if (!on)
        (stage > 0 ? switchedOffB : switchedOffA).store (true);
}

template <typename SampleType>
void Zarader<SampleType>::process (const Block& input, Block& output)
{
    this->applyRequests();
    // The working buffers keep their prepared size: a larger block is run in prepared slices.
    this->forEachSlice (input, output, capacity, [this] (const Block& in, Block& out) { processSlice (in, out); });
}

template <typename SampleType>
typename Zarader<SampleType>::Section Zarader<SampleType>::requestedSection() noexcept
{
    Section next { chorusAOn.isOn(), chorusBOn.isOn() };

    const auto leaveFirst =
        [this] (std::atomic<bool>& flag, ChorusStage<SampleType>& stage, bool isRunning, bool& nextOn)
    {
        if (!flag.exchange (false))
            return;

        // Switched off since the last block: a running stage fades out before it may come back
        // from silence; one that does not run (or any, without a fade) is reset now.
        if (isRunning && sectionFade.isEnabled())
            nextOn = false;
        else
            stage.reset();
    };

    leaveFirst (switchedOffA, chorusA, running.a, next.a);
    leaveFirst (switchedOffB, chorusB, running.b, next.b);
    return next;
}

template <typename SampleType>
void Zarader<SampleType>::takeSection (Section next) noexcept
{
    // A stage that stops running starts from silence when it runs again.
    if (running.a && !next.a)
        chorusA.reset();

    if (running.b && !next.b)
        chorusB.reset();

    running = incoming = next;
}

template <typename SampleType>
void Zarader<SampleType>::processSlice (const Block& input, Block& output) noexcept
{
    const auto n = output.getNumSamples();
    const auto channels =
        juce::jmin (output.getNumChannels(), input.getNumChannels(), static_cast<size_t> (bufferA.getNumChannels()));

    if (channels == 0 || n == 0)
    {
        this->copyChannels (input, output, 0);
        return;
    }

    // A stage switched off is reset when asked to be, though it is not run now.
    chorusA.applyRequests();
    chorusB.applyRequests();

    auto a = Block (bufferA).getSubsetChannelBlock (0, channels).getSubBlock (0, n);
    a.copyFrom (input.getSubsetChannelBlock (0, channels));

    phaser.process (a, a);

    if (!sectionFade.isRunning())
    {
        if (const auto next = requestedSection(); next != running)
        {
            if (sectionFade.isEnabled())
            {
                incoming = next;
                sectionFade.start();
            }
            else
            {
                takeSection (next);
            }
        }
    }

    if (sectionFade.isRunning())
        fadeSection (a, channels, n);
    else
        processSection (a, channels, n);

    finalPhaser.process (a, a);
    mixer.process (a, input, output);
}

template <typename SampleType>
void Zarader<SampleType>::processSection (Block& a, size_t channels, size_t n) noexcept
{
    if (running.a && running.b)
    {
        auto b = Block (bufferB).getSubsetChannelBlock (0, channels).getSubBlock (0, n);
        b.copyFrom (a);
        chorusA.process (a, a);
        chorusB.process (b, b);
        a.add (b).multiplyBy (SampleType (0.5));
    }
    else if (running.a)
    {
        chorusA.process (a, a);
    }
    else if (running.b)
    {
        chorusB.process (a, a);
    }
}

template <typename SampleType>
void Zarader<SampleType>::fadeSection (Block& a, size_t channels, size_t n) noexcept
{
    sectionFade.next (fadeOut.data(), fadeIn.data(), n);

    // Phaser P's output stays in a; each chorus the outgoing or the incoming section needs runs
    // on a copy of it. A chorus coming in starts from an empty line: its input fades in too, or
    // the edge of what it has taken in would come out one delay later, after the fade.
    const auto runOnCopy = [&] (ChorusStage<SampleType>& chorus, Block& copy, bool wasRunning)
    {
        copy.copyFrom (a);

        if (!wasRunning)
            for (size_t ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::multiply (copy.getChannelPointer (ch), fadeIn.data(),
                                                       static_cast<int> (n));

        chorus.process (copy, copy);
    };

    auto withA = Block (bufferC).getSubsetChannelBlock (0, channels).getSubBlock (0, n);
    auto withB = Block (bufferB).getSubsetChannelBlock (0, channels).getSubBlock (0, n);

    if (running.a || incoming.a)
        runOnCopy (chorusA, withA, running.a);

    if (running.b || incoming.b)
        runOnCopy (chorusB, withB, running.b);

    // The section's output as processSection computes it, for either configuration.
    const auto sectionOutput = [] (Section s, SampleType x, SampleType ya, SampleType yb) noexcept
    {
        if (s.a && s.b)
            return (ya + yb) * SampleType (0.5);
        return s.a ? ya : (s.b ? yb : x);
    };

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* x = a.getChannelPointer (ch);
        // A chorus neither section runs is never read; its pointer stands in for the input.
        const auto* ya = running.a || incoming.a ? withA.getChannelPointer (ch) : x;
        const auto* yb = running.b || incoming.b ? withB.getChannelPointer (ch) : x;

        for (size_t i = 0; i < n; ++i)
            x[i] = fadeOut[i] * sectionOutput (running, x[i], ya[i], yb[i]) +
                   fadeIn[i] * sectionOutput (incoming, x[i], ya[i], yb[i]);
    }

    if (!sectionFade.isRunning())
        takeSection (incoming);
}

} // namespace qmrk_dsp
