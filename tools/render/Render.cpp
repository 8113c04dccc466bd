#include "Render.h"

#include "PluginProcessor.h"
#include "Settings.h"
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
Outcome checkOutput (const juce::String& path, int requestedBits, OutputTarget& target)
{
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
        return std::nullopt;
    }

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

    auto result = renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS))
    {
        // A file system without that rename: a hard link is just as refusing of an existing name.
        result = link (from.c_str(), to.c_str());
        if (result == 0)
            unlink (from.c_str());
    }

    if (result == 0)
        return std::nullopt;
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

Outcome RenderJob::prepare (std::unique_ptr<InputSignal> input, const OutputTarget& target, const Options& options,
                            std::unique_ptr<RenderJob>& job)
{
    const auto numChannels = input->getNumChannels();
    const auto sampleRate = input->getSampleRate();

    if (!target.format->holdsRate (sampleRate))
        return Failure { "cannot write " + quoted (target.path) + ": " + target.format->name + " holds only " +
                         target.format->describeRates() + " and " + input->describe() + " is " +
                         juce::String (sampleRate, 0) + " Hz (nothing is resampled)" };

    std::unique_ptr<RenderJob> made (new RenderJob (std::move (input), target, options));
    made->processor = std::make_unique<PluginProcessor>();
    auto& processor = *made->processor;

    if (auto failure = configure (processor, options, made->presetName))
        return failure;

    const auto layout = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (!processor.setBusesLayout (buses))
        return Failure { "the effect does not accept a " + layout.getDescription() + " layout" };

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    // Without --tail, as long as the effect says its echoes ring on for these settings, the time a
    // host would give it; a setting that never decays gets the longest tail the effect reports.
    made->tailSeconds = options.tailSeconds.value_or (processor.getTailLengthSeconds());
    if (!std::isfinite (made->tailSeconds))
    {
        made->tailSeconds = TailEstimate::maximumSeconds;
        made->endlessTail = true;
    }
    // A reported tail is a bound: rounded up, never cut short.
    made->tailSamples = options.tailSeconds ? static_cast<juce::int64> (std::llround (made->tailSeconds * sampleRate))
                                            : static_cast<juce::int64> (std::ceil (made->tailSeconds * sampleRate));
    made->samplesExpected = made->input->getLength().value_or (0) + made->tailSamples;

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
    return static_cast<double> (samplesWritten) / input->getSampleRate();
}

Outcome RenderJob::run (const std::atomic<bool>* cancelled)
{
    const auto cannotWrite = "cannot write " + quoted (target.path) + ": ";
    const auto started = std::chrono::steady_clock::now();

    const juce::TemporaryFile temporary (target.file, juce::TemporaryFile::useHiddenFile);
    {
        std::unique_ptr<SoundFileWriter> writer;
        if (auto failure =
                SoundFileWriter::create (temporary.getFile(), target.path, *target.format, target.bits,
                                         input->getNumChannels(), input->getSampleRate(), input->getMetadata(), writer))
            return failure;

        if (auto failure = renderInto (*writer, cancelled))
            return failure;

        if (!writer->close())
            return Failure { cannotWrite + "writing the file failed (is the disk full?)" };
    }

    auto tags = input->getMetadata();
    tags.emplace_back (SF_STR_SOFTWARE, softwareTag());
    if (!writeUnicodeTags (temporary.getFile(), *target.format, tags))
        return Failure { cannotWrite + "writing its tags failed" };

    // Trusted only once read back: the header is complete only when the writer is closed.
    const auto frames = countFrames (temporary.getFile());
    if (!frames || (!target.format->isLossy() && *frames != samplesWritten))
        return Failure { cannotWrite + "the file came out incomplete" };

    if (replaceExisting)
    {
        if (!temporary.overwriteTargetFileWithTemporary())
            return Failure { cannotWrite + "replacing the file failed" };
    }
    else if (auto failure = moveIntoPlaceUnlessTaken (temporary.getFile(), target))
    {
        return failure;
    }

    renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return std::nullopt;
}

Outcome RenderJob::renderInto (SoundFileWriter& writer, const std::atomic<bool>* cancelled)
{
    const auto numChannels = input->getNumChannels();
    const auto sampleRate = input->getSampleRate();
    const auto at = [sampleRate] (juce::int64 position)
    { return juce::String (static_cast<double> (position) / sampleRate, 3) + " s"; };

    juce::AudioBuffer<float> storage (numChannels, blockSize);
    std::vector<float> interleaved (static_cast<size_t> (numChannels * blockSize));
    juce::MidiBuffer midi;
    auto inputEnded = false;
    auto tailLeft = tailSamples;
    juce::int64 position = 0;

    for (;;)
    {
        if (cancelled != nullptr && cancelled->load())
            return Failure { "interrupted; nothing was written", exitInterrupted };

        // The block that holds the input's end carries the first of the tail, so every block but
        // the last has the full size, as a host would hand them over.
        auto fromInput = 0;
        if (!inputEnded)
        {
            fromInput = input->read (storage, blockSize);
            if (fromInput < blockSize)
            {
                inputEnded = true;
                if (auto failure = input->checkEnd())
                    return failure;
            }
            if (!allFinite (storage, fromInput))
                return Failure { input->describe() + " holds a sample that is not a finite number near " +
                                 at (position) };
            inputLevel.add (storage, fromInput);
        }

        const auto fromTail =
            static_cast<int> (juce::jmin (static_cast<juce::int64> (blockSize - fromInput), tailLeft));
        const auto n = fromInput + (inputEnded ? fromTail : 0);
        if (n == 0)
            break;
        tailLeft -= n - fromInput;

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, n);
        for (int ch = 0; ch < numChannels; ++ch)
            block.clear (ch, fromInput, n - fromInput);

        processor->processBlock (block, midi);

        if (!allFinite (block, n))
            return Failure { "the effect produced a sample that is not a finite number near " + at (position) + " of " +
                             input->describe() };
        outputLevel.add (block, n);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                interleaved[static_cast<size_t> (i * numChannels + ch)] = data[i];
        }
        if (!writer.write (interleaved.data(), n))
            return Failure { "cannot write " + quoted (target.path) + ": writing the file failed (is the disk full?)" };

        position += n;
        samplesDone.store (position);
    }

    samplesWritten = position;
    return std::nullopt;
}

juce::String RenderJob::getSummary() const
{
    const auto sampleRate = input->getSampleRate();
    const auto audioSeconds = getAudioSeconds();
    const auto realTime = audioSeconds / juce::jmax (renderSeconds, 1.0e-6);

    juce::String text;
    text << input->describe() << " -> " << quoted (target.path) << " ["
         << (input->getNumChannels() == 1 ? "mono" : "stereo") << ", " << juce::String (sampleRate, 0) << " Hz, "
         << juce::String (audioSeconds, 2) << " s with " << juce::String (tailSeconds, 2) << " s tail, "
         << "preset \"" << presetName << "\""
         << (numSettings == 0 ? juce::String() : " + " + juce::String (numSettings) + " --set") << "] input "
         << inputLevel.describe() << "; output " << outputLevel.describe() << "; " << juce::String (realTime, 1)
         << "x real time";
    return text;
}

juce::String RenderJob::getClipWarning() const
{
    if (outputLevel.getPeak() <= 1.0f)
        return {};
    if (target.format->isLossy())
        return quoted (target.path) + " peaks above 0 dBFS and may clip when it is decoded; lower OutputGain";
    if (target.bits != 32)
        return quoted (target.path) + " peaks above 0 dBFS and clips in " + juce::String (target.bits) +
               "-bit samples; lower OutputGain or use 32-bit WAV";
    return {};
}

} // namespace tw::render
