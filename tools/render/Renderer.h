#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <ostream>

namespace tw::render
{
/** The executable's name, as the messages and the usage text show it. */
inline constexpr const char* toolName = "tanglewave-render";

inline constexpr int defaultBlockSize = 512;
inline constexpr int maxBlockSize = 65536;
inline constexpr double maxTailSeconds = 600.0;
inline constexpr double minSampleRate = 8000.0;
inline constexpr double maxSampleRate = 384000.0;
/** Output below this level (relative to full scale) counts as died away. */
inline constexpr double defaultTailThresholdDb = -90.0;
inline constexpr double minTailThresholdDb = -200.0;
/** The fade over the end of a tail that is cut short while it still sounds. */
inline constexpr double defaultFadeMs = 50.0;
inline constexpr double maxFadeMs = 10000.0;
/** --quality's scale, as Ogg Vorbis encoders number it. */
inline constexpr double maxQuality = 10.0;
inline constexpr double defaultQuality = 8.0;
/** The most files -j renders at once. */
inline constexpr int maxJobs = 64;

/** Exit codes: 0 success, 1 a failed render or listing, 2 a malformed command line, 130 interrupted. */
enum ExitCode
{
    exitOk = 0,
    exitFailure = 1,
    exitUsage = 2,
    exitInterrupted = 130
};

struct RunContext
{
    /** Draws a progress bar on the error stream while rendering (one for a whole batch). */
    bool showProgress = false;
    /** Polled between blocks; when set the renders stop and leave no unfinished output behind. */
    const std::atomic<bool>* cancelled = nullptr;
};

/** The command line's arguments after the program name, as Strings. False, with a message on
    err, when one of them is not well-formed UTF-8: a file name can come from anywhere, and such
    bytes would make JUCE's String copies overrun their buffers. */
bool readArguments (int argc, const char* const* argv, juce::StringArray& args, std::ostream& err);

/** Runs one command line (without the program name). Results and listings go to out, the
    progress bar and every error message (one line each) to err. Call it on the thread of JUCE's
    message manager: the processors are made and destroyed there, and render on threads of their own. */
int runRenderer (const juce::StringArray& args, std::ostream& out, std::ostream& err, const RunContext& context = {});

/** The --help text. */
[[nodiscard]] juce::String getUsage();

} // namespace tw::render
