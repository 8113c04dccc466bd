#pragma once

#include "Outcome.h"

namespace tw::render
{
/** Everything the command line asks for, checked for form but not yet against files or presets. */
struct Options
{
    bool help = false;
    bool version = false;
    /** Replaces an OUTPUT that exists; without it an existing file is never touched. */
    bool overwrite = false;
    bool listPresets = false;
    bool listParameters = false;
    /** [INPUT] OUTPUT, or with --out-dir every INPUT. */
    juce::StringArray files;
    std::optional<juce::String> presetName;
    std::optional<juce::String> presetFile;
    juce::StringArray settings;
    int blockSize = defaultBlockSize;
    std::optional<double> tailSeconds; // nothing: until the output has died away, at most the reported tail
    double tailThresholdDb = defaultTailThresholdDb;
    double fadeMs = defaultFadeMs;
    /** A mono INPUT runs through the stereo path and comes out stereo. */
    bool stereo = false;
    std::optional<int> sampleRate; // nothing: INPUT's own, or the nearest one the format holds
    std::optional<double> quality; // 0..10 for the lossy formats; nothing: their default
    int bitDepth = 0;              // 0: the output format's default
    std::optional<juce::String> outDir;
    std::optional<juce::String> format; // an output extension without the dot, lower case
    int jobs = 0;                       // 0: one per core

    [[nodiscard]] bool isBatch() const noexcept { return outDir.has_value(); }
};

Outcome parseArguments (const juce::StringArray& args, Options& options);

/** The whole text as a finite number, or nothing. */
[[nodiscard]] std::optional<double> parseNumber (const juce::String& text);

/** The whole text as a whole number (digits only, optional sign), or nothing. */
[[nodiscard]] std::optional<int> parseWholeNumber (const juce::String& text);

} // namespace tw::render
