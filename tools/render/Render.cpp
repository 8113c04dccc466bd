/*
 * Renders one input through the effect into one output file. checkOutput first checks the target
 * folder, format, sample size and quality. RenderJob::prepare builds the input chain and processor
 * and works out the tail limits. run renders into a hidden temporary file next to the target, adds
 * tags, reads the frame count back and only then moves the file into place. renderInto feeds
 * blocks through the processor, fades a cut-off tail and drops the final quiet stretch.
 * samplesDone is atomic, so getProgress can be read while run is working.
 */
#include "Render.h"

#include "PluginProcessor.h"
#include "Settings.h"
#include "InputSources.h"
#include "TailEstimate.h"
#include "TextTags.h"

#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tw::render
{
// target is filled in step by step. Folder problems are plain failures, while a wrong name, size
// or quality is a usage error.
Outcome checkOutput (const juce::String& path, const Options& options, OutputTarget& target)
{
    const auto requestedBits = options.bitDepth;
    target.path = path;
    target.file = resolve (path);
    const auto cannotWrite = "cannot write " + quoted (path) + ": ";

    if (target.file.isDirectory())
        return Failure { cannotWrite + "it is a folder" };

    const auto folder = target.file.getParentDirectory();
    if (!folder.isDirectory())
        return Failure { cannotWrite + "the folder " + quoted (folder.getFullPathName()) + " does not exist" };
    if (!folder.hasWriteAccess())
        return Failure { cannotWrite + "the folder " + quoted (folder.getFullPathName()) + " is not writable" };

    target.format = findOutputFormat (target.file.getFileExtension());
    if (target.format == nullptr)
    {
        juce::StringArray extensions;
        // The format list is comma separated. A list such as "wav, flac" becomes ".wav, .flac" in
        // the message.
        extensions.addTokens (listOutputExtensions(), ", ", {});
        extensions.removeEmptyStrings();
        for (auto& extension : extensions)
            extension = "." + extension;
        return usageError (cannotWrite + "no format is written for " +
                           (target.file.getFileExtension().isEmpty() ? juce::String ("a name without an extension")
                                                                     : quoted (target.file.getFileExtension())) +
                           "; the name must end in " + extensions.joinIntoString (", "));
    }

    if (target.format->isLossy())
    {
        if (requestedBits != 0)
            return usageError (cannotWrite + "--bits does not apply to " + target.format->name +
                               ", a lossy format with no sample size");
        target.bits = 0;
        // Quality is scaled to 0..1. For example, 5 with a maximum of 10 gives 0.5.
        target.quality = options.quality.value_or (defaultQuality) / maxQuality;
        return std::nullopt;
    }

    if (options.quality)
        return usageError (cannotWrite + "--quality applies to the lossy formats (Ogg Vorbis, Opus, MP3), not to " +
                           target.format->name);

    // The size is the one asked for or the format's default, and it must be one of the sizes the
    // format lists.
    target.bits = requestedBits != 0 ? requestedBits : target.format->defaultBits;
    const auto& allowed = target.format->bits;
    if (std::find (allowed.begin(), allowed.end(), target.bits) == allowed.end())
        return usageError (cannotWrite + juce::String (target.bits) + "-bit samples are not available in " +
                           target.format->name + " files; use .wav for 32-bit float");

    return std::nullopt;
}

namespace
{
/** Moves a finished file to its name in one step that fails, rather than replaces, when a file
    took that name meanwhile: the check before the render cannot see what appears during it. */
Outcome moveIntoPlaceUnlessTaken (const juce::File& finished, const OutputTarget& target)
{
    const auto from = finished.getFullPathName().toStdString();
    const auto to = target.file.getFullPathName().toStdString();

    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing a file. EINVAL or
    // ENOSYS mean the file system or kernel does not offer this rename.
    auto result = renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS))
    {
        // A file system without that rename: a hard link is just as refusing of an existing name.
        result = link (from.c_str(), to.c_str());
        // Once the link exists the temporary name is removed. The TemporaryFile also deletes its
        // file when it goes away.
        if (result == 0)
            unlink (from.c_str());
    }

    if (result == 0)
        return std::nullopt;
    // errno still comes from the failing rename or link. EEXIST means another file took the name
    // during the render.
    if (errno == EEXIST)
        return usageError (quoted (target.path) +
                           " appeared while rendering and was kept; add --overwrite (-y) to replace it");
    return Failure { "cannot write " + quoted (target.path) + ": " + juce::String (std::strerror (errno)) };
}
} // namespace

//==============================================================================
RenderJob::RenderJob (std::unique_ptr<InputSignal> in, OutputTarget out, const Options& options)
    : input (std::move (in))
    , target (std::move (out))
    , numSettings (options.settings.size())
    , blockSize (options.blockSize)
    , replaceExisting (options.overwrite)
{
}

RenderJob::~RenderJob() = default;

// Builds the job without touching job until every step has succeeded. Mono is widened to stereo
// before any resampling, so the resampler is made for the final channel count.
Outcome RenderJob::prepare (std::unique_ptr<InputSignal> input, const OutputTarget& target, const Options& options,
                            std::unique_ptr<RenderJob>& job)
{
    juce::StringArray notes;
    if (options.stereo && input->getNumChannels() == 1)
        input = makeStereo (std::move (input));

    // The effect runs at the rate the output carries: the input's own unless --rate or the
    // format asks for another, and then the input is resampled first.
    const auto inputRate = juce::roundToInt (input->getSampleRate());
    // Example: a 44100 Hz input and a format that holds only 48000 Hz give 48000, a resample and a
    // note. An explicit --rate is used unchanged but still has to be a rate the format holds.
    const auto sampleRate = options.sampleRate.value_or (target.format->nearestRate (inputRate));
    if (!target.format->holdsRate (sampleRate))
        return usageError ("cannot write " + quoted (target.path) + ": " + target.format->name + " holds only " +
                           target.format->describeRates() + ", not --rate " + juce::String (sampleRate));
    if (sampleRate != inputRate)
    {
        if (!options.sampleRate)
            notes.add (juce::String (target.format->name) + " holds no " + juce::String (inputRate) +
                       " Hz audio: " + input->describe() + " is resampled to " + juce::String (sampleRate) +
                       " Hz (--rate chooses another rate)");
        // input is passed by value and written back into the same variable, so it becomes the
        // resampled chain.
        if (auto failure = makeResampled (std::move (input), sampleRate, options.blockSize, input))
            return failure;
    }

    const auto numChannels = input->getNumChannels();
    std::unique_ptr<RenderJob> made (new RenderJob (std::move (input), target, options));
    made->notes = notes;
    made->processor = std::make_unique<PluginProcessor>();
    auto& processor = *made->processor;

    if (auto failure = configure (processor, options, made->presetName))
        return failure;

    // Input and output buses get the same layout: mono for one channel, stereo otherwise.
    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (!processor.setBusesLayout (buses))
        return Failure { "the effect does not accept a " + layout.getDescription() + " layout" };

    const auto rate = static_cast<double> (sampleRate);
    // Non-realtime mode, then the rate and block size, then prepareToPlay, so the processor is
    // prepared with the rate the output carries.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, options.blockSize);
    processor.prepareToPlay (rate, options.blockSize);

    // Without --tail the render goes on until the output has died away, for at most the tail the
    // effect reports for its settings (a bound, rounded up); a setting that never decays stops at
    // the longest tail the effect reports.
    made->untilQuiet = !options.tailSeconds.has_value();
    // An explicit --tail is rounded to the nearest sample, and the reported tail is rounded up.
    // Example: 2.5 s at 48000 Hz gives 120000. An infinite reported tail is cut to
    // TailEstimate::maximumSeconds and flagged as endless.
    auto tailSeconds = options.tailSeconds.value_or (processor.getTailLengthSeconds());
    if (!std::isfinite (tailSeconds))
    {
        tailSeconds = TailEstimate::maximumSeconds;
        made->endlessTail = true;
    }
    made->tailLimit = options.tailSeconds ? static_cast<juce::int64> (std::llround (tailSeconds * rate))
                                          : static_cast<juce::int64> (std::ceil (tailSeconds * rate));
    // Example: -60 dB gives a threshold of 0.001. Values at or below -1000 dB become 0.
    made->quietThreshold = static_cast<float> (juce::Decibels::decibelsToGain (options.tailThresholdDb, -1000.0));
    // A quiet stretch ends the render only once it lasts the longest delay plus
    // quietMarginSeconds, so silence shorter than that does not count as the end.
    made->quietHold =
        static_cast<juce::int64> (std::ceil ((processor.getLongestDelaySeconds() + quietMarginSeconds) * rate));
    // The fade never runs longer than the tail. Example: 10 ms at 48000 Hz gives 480 samples.
    made->fadeSamples =
        juce::jmin (made->tailLimit, static_cast<juce::int64> (std::llround (options.fadeMs / 1000.0 * rate)));
    // An unknown input length counts as 0, so progress may reach its cap of 1 early.
    made->samplesExpected = made->input->getLength().value_or (0) + made->tailLimit;

    job = std::move (made);
    return std::nullopt;
}

double RenderJob::getProgress() const noexcept
{
    if (samplesExpected <= 0)
        return 0.0;
    return juce::jmin (1.0, static_cast<double> (samplesDone.load()) / static_cast<double> (samplesExpected));
}

double RenderJob::getAudioSeconds() const noexcept
{
    // The input's rate is the output rate here, because any resampling is already part of the
    // input chain.
    return static_cast<double> (samplesWritten) / input->getSampleRate();
}

Outcome RenderJob::run (const std::atomic<bool>* cancelled)
{
    const auto cannotWrite = "cannot write " + quoted (target.path) + ": ";
    const auto started = std::chrono::steady_clock::now();

    // The temporary file is deleted when this object goes away, so every early return leaves no
    // partial output behind.
    const juce::TemporaryFile temporary (target.file, juce::TemporaryFile::useHiddenFile);
    {
        std::unique_ptr<SoundFileWriter> writer;
        if (auto failure =
                SoundFileWriter::create (temporary.getFile(), target.path, *target.format, target.bits, target.quality,
                                         input->getNumChannels(), input->getSampleRate(), input->getMetadata(), writer))
            return failure;

        // The writer's scope ends before tagging, so the audio file is complete and closed before
        // its tags are written.
        if (auto failure = renderInto (*writer, cancelled))
            return failure;

        if (!writer->close())
            return Failure { cannotWrite + "writing the file failed (is the disk full?)" };
    }

    auto tags = input->getMetadata();
    // The tags are a copy of the input's metadata plus a software tag.
    tags.emplace_back (SF_STR_SOFTWARE, softwareTag());
    if (!writeUnicodeTags (temporary.getFile(), *target.format, tags))
        return Failure { cannotWrite + "writing its tags failed" };

    // Trusted only once read back: the header is complete only when the writer is closed.
    const auto frames = countFrames (temporary.getFile());
    // For lossless formats the frame count read back must match what was written. For lossy
    // formats it is only checked that a count could be read.
    if (!frames || (!target.format->isLossy() && *frames != samplesWritten))
        return Failure { cannotWrite + "the file came out incomplete" };

    // With --overwrite an existing file is replaced. Without it the move refuses any file that now
    // holds the name.
    if (replaceExisting)
    {
        if (!temporary.overwriteTargetFileWithTemporary())
            return Failure { cannotWrite + "replacing the file failed" };
    }
    else if (auto failure = moveIntoPlaceUnlessTaken (temporary.getFile(), target))
    {
        return failure;
    }

    // renderSeconds is set only on success, and getSummary uses it for the speed figure.
    renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return std::nullopt;
}

Outcome RenderJob::renderInto (SoundFileWriter& writer, const std::atomic<bool>* cancelled)
{
    const auto numChannels = input->getNumChannels();
    const auto sampleRate = input->getSampleRate();
    const auto at = [sampleRate] (juce::int64 position)
    { return juce::String (static_cast<double> (position) / sampleRate, 3) + " s"; };
    const auto cannotWrite =
        Failure { "cannot write " + quoted (target.path) + ": writing the file failed (is the disk full?)" };

    juce::AudioBuffer<float> storage (numChannels, blockSize);
    std::vector<float> interleaved (static_cast<size_t> (numChannels * blockSize));
    // Tail frames below the threshold wait here until a louder one follows; the last run of them
    // is never written, so the file ends where the sound died away.
    std::vector<float> held;
    // Reserved up front so that holding quiet frames normally needs no reallocation during the
    // loop.
    held.reserve (static_cast<size_t> ((quietHold + blockSize) * numChannels));
    juce::MidiBuffer midi;
    auto inputEnded = false;
    juce::int64 position = 0, tailDone = 0, quietRun = 0;
    // The tail-relative index where the fade begins. With no fade it equals tailLimit, so the fade
    // is never reached.
    const auto fadeStart = tailLimit - fadeSamples;
    // Frames are counted before writing. Writing zero frames succeeds without calling the writer.
    const auto writeFrames = [&] (const float* frames, int count)
    {
        samplesWritten += count;
        return count == 0 || writer.write (frames, count);
    };

    for (;;)
    {
        // Cancellation is checked once per block, so an interrupt takes effect at the next block
        // boundary.
        if (cancelled != nullptr && cancelled->load())
            return Failure { "interrupted; nothing was written", exitInterrupted };

        // The block that holds the input's end carries the first of the tail, so every block but
        // the last has the full size, as a host would hand them over.
        auto fromInput = 0;
        if (!inputEnded)
        {
            fromInput = input->read (storage, blockSize);
            // A short read is the input's end, and checkEnd reports whether it ended early.
            if (fromInput < blockSize)
            {
                inputEnded = true;
                if (auto failure = input->checkEnd())
                    return failure;
            }
            // Only the samples read from the input are checked. The rest of storage still holds
            // old data.
            if (!allFinite (storage, fromInput))
                return Failure { input->describe() + " holds a sample that is not a finite number near " +
                                 at (position) };
            inputLevel.add (storage, fromInput);
            inputSamples += fromInput;
        }

        // The tail fills the rest of the block until the limit. Example: block 512, a last read of
        // 100 and tailLimit 1000 give tail counts of 412, 512 and 76, and then 0 ends the loop.
        const auto fromTail =
            inputEnded
                ? static_cast<int> (juce::jmin (static_cast<juce::int64> (blockSize - fromInput), tailLimit - tailDone))
                : 0;
        const auto n = fromInput + fromTail;
        if (n == 0)
            break;

        // A view of n samples over storage, so the processor gets a short last block.
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, n);
        // The tail part of the block is silenced, so the effect runs on silence after the input.
        for (int ch = 0; ch < numChannels; ++ch)
            block.clear (ch, fromInput, fromTail);

        processor->processBlock (block, midi);

        if (!allFinite (block, n))
            return Failure { "the effect produced a sample that is not a finite number near " + at (position) + " of " +
                             input->describe() };

        // A tail cut short while it still sounds ends in a fade rather than a step.
        for (int i = fromInput; i < n; ++i)
        {
            const auto t = tailDone + (i - fromInput);
            if (t < fadeStart)
                continue;
            // progress goes from 1/fadeSamples up to exactly 1, so the raised-cosine gain reaches
            // 0 on the last tail sample. With 4 samples the gains are about 0.854, 0.5, 0.146 and
            // 0.
            const auto progress = static_cast<double> (t - fadeStart + 1) / static_cast<double> (fadeSamples);
            const auto gain = static_cast<float> (0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * progress)));
            for (int ch = 0; ch < numChannels; ++ch)
                block.setSample (ch, i, block.getSample (ch, i) * gain);
        }
        outputLevel.add (block, n);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                interleaved[static_cast<size_t> (i * numChannels + ch)] = data[i];
        }

        // Input frames are always written; without --tail, quiet tail frames are held back until
        // a louder one follows.
        auto runStart = 0;
        // quietRun counts frames in a row whose channels all stay at or below the threshold,
        // across blocks and across the input and tail. In the tail, a quiet frame first writes the
        // louder frames before it and then waits in held. A loud frame writes held first, which
        // keeps gaps that are followed by sound.
        for (int i = 0; i < n; ++i)
        {
            auto loud = false;
            for (int ch = 0; ch < numChannels && !loud; ++ch)
                loud = std::abs (block.getSample (ch, i)) > quietThreshold;
            quietRun = loud ? 0 : quietRun + 1;

            if (!untilQuiet || i < fromInput)
                continue;

            if (!loud)
            {
                if (!writeFrames (interleaved.data() + runStart * numChannels, i - runStart))
                    return cannotWrite;
                held.insert (held.end(), interleaved.begin() + i * numChannels,
                             interleaved.begin() + (i + 1) * numChannels);
                runStart = i + 1;
            }
            else if (!held.empty())
            {
                if (!writeFrames (held.data(), static_cast<int> (held.size()) / numChannels))
                    return cannotWrite;
                held.clear();
            }
        }
        // This writes the frames left from runStart on. Without untilQuiet that is the whole
        // block.
        if (!writeFrames (interleaved.data() + runStart * numChannels, n - runStart))
            return cannotWrite;

        position += n;
        tailDone += fromTail;
        samplesDone.store (position);

        // Example: quietHold 48000 at 48 kHz stops after one second of quiet tail. The held frames
        // are never written, so the file ends where the sound fell quiet.
        if (untilQuiet && fromTail > 0 && quietRun >= quietHold)
            return std::nullopt; // what is held has died away
    }

    // The tail ran to its limit: what is held is the faded end of a sound that never died away.
    if (!writeFrames (held.data(), static_cast<int> (held.size()) / numChannels))
        return cannotWrite;

    return std::nullopt;
}

juce::String RenderJob::getSummary() const
{
    const auto sampleRate = input->getSampleRate();
    const auto audioSeconds = getAudioSeconds();
    // The floor of 1 µs keeps the division finite. For example, 10 s of audio rendered in 0.5 s
    // gives 20.0x.
    const auto realTime = audioSeconds / juce::jmax (renderSeconds, 1.0e-6);

    juce::String text;
    // The tail shown is the frames written after the input, which can be shorter than tailLimit
    // when the render stopped at silence.
    text << input->describe() << " -> " << quoted (target.path) << " ["
         << (input->getNumChannels() == 1 ? "mono" : "stereo") << ", " << juce::String (sampleRate, 0) << " Hz, "
         << juce::String (audioSeconds, 2) << " s with "
         << juce::String (static_cast<double> (samplesWritten - inputSamples) / sampleRate, 2) << " s tail, "
         << "preset \"" << presetName << "\""
         << (numSettings == 0 ? juce::String() : " + " + juce::String (numSettings) + " --set") << "] input "
         << inputLevel.describe() << "; output " << outputLevel.describe() << "; " << juce::String (realTime, 1)
         << "x real time";
    return text;
}

juce::StringArray RenderJob::getWarnings() const
{
    juce::StringArray warnings;
    if (inputSamples == 0)
        warnings.add (input->describe() + " holds no audio; " + quoted (target.path) +
                      " holds only what the effect made of silence");

    // Peaks above 1.0, which is 0 dBFS, are warned of only for lossy files and for sizes other
    // than 32 bits.
    if (outputLevel.getPeak() <= 1.0f)
        return warnings;
    if (target.format->isLossy())
        warnings.add (quoted (target.path) + " peaks above 0 dBFS and may clip when it is decoded; lower OutputGain");
    else if (target.bits != 32)
        warnings.add (quoted (target.path) + " peaks above 0 dBFS and clips in " + juce::String (target.bits) +
                      "-bit samples; lower OutputGain or use 32-bit WAV");
    return warnings;
}

} // namespace tw::render
