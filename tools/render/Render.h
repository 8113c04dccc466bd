#pragma once

#include "CommandLine.h"
#include "InputSources.h"
#include "Meter.h"

#include <atomic>

class PluginProcessor;

namespace tw::render
{
/** Where a render goes: the file, its format and sample size. */
struct OutputTarget
{
    juce::String path; // as the messages name it
    juce::File file;
    const OutputFormat* format = nullptr;
    int bits = 0;         // 0 for a lossy format
    double quality = 0.0; // 0..1 for a lossy format
};

/** Checks that a file can be written at path in the format its extension names, with the sample
    size asked for (0: the format's default). Nothing is created. */
Outcome checkOutput (const juce::String& path, const Options& options, OutputTarget& target);

/**
    One file's render. Made and destroyed on the message thread, where the processor is built,
    configured and prepared; run once on any one thread, which only processes blocks and writes.
    The output is written to a hidden file beside the target and moved into place only when it is
    complete, so a failed or interrupted render leaves the target as it was and no other file; a
    file that holds the target's name is replaced only when the options allow it.
*/
class RenderJob
{
public:
    static Outcome prepare (std::unique_ptr<InputSignal> input, const OutputTarget& target, const Options& options,
                            std::unique_ptr<RenderJob>& job);
    ~RenderJob();

    /** Stops between blocks once cancelled is set (when given). */
    Outcome run (const std::atomic<bool>* cancelled);

    /** How much of the render is done, 0 to 1; safe from any thread while run goes on. */
    [[nodiscard]] double getProgress() const noexcept;
    /** The seconds of audio written (input and tail) once run succeeded. */
    [[nodiscard]] double getAudioSeconds() const noexcept;
    /** True when the effect reported a tail that never ends and the render uses the longest one. */
    [[nodiscard]] bool hasEndlessTail() const noexcept { return endlessTail; }
    /** What the user should know before the render starts (a resampled input, ...). */
    [[nodiscard]] const juce::StringArray& getNotes() const noexcept { return notes; }

    /** The one-line report of a finished render. */
    [[nodiscard]] juce::String getSummary() const;
    /** Warnings about a finished render: output that clips in its format, an input without audio. */
    [[nodiscard]] juce::StringArray getWarnings() const;

private:
    RenderJob (std::unique_ptr<InputSignal>, OutputTarget, const Options&);

    Outcome renderInto (class SoundFileWriter& writer, const std::atomic<bool>* cancelled);

    std::unique_ptr<InputSignal> input;
    OutputTarget target;
    std::unique_ptr<PluginProcessor> processor;
    juce::String presetName;
    int numSettings = 0;
    int blockSize = defaultBlockSize;
    bool replaceExisting = false;
    juce::StringArray notes;

    // The tail: at most tailLimit samples, the last fadeSamples of them faded out; without
    // --tail (untilQuiet) it ends once the output stayed below quietThreshold for quietHold samples.
    static constexpr double quietMarginSeconds = 0.05;
    bool untilQuiet = true;
    juce::int64 tailLimit = 0, fadeSamples = 0, quietHold = 0;
    float quietThreshold = 0.0f;
    bool endlessTail = false;

    std::atomic<juce::int64> samplesDone { 0 };
    juce::int64 samplesExpected = 0;
    juce::int64 inputSamples = 0;
    juce::int64 samplesWritten = 0;
    double renderSeconds = 0.0;
    Level inputLevel, outputLevel;
};

} // namespace tw::render
