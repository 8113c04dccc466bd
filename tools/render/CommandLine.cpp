/*
 * Parses the tool's arguments into Options in one pass, then checks combinations of options. Each
 * argument is a file name, the "--" separator, a flag, or an option whose value comes as
 * --name=value, as the next argument, or for -j joined on as -j4. Numeric values go through the
 * two number helpers and must fall within their ranges. The first problem ends parsing with a
 * usage error, with Options left partly filled.
 */
#include "CommandLine.h"

#include "SoundFile.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace tw::render
{
// Accepts only text that strtod consumes entirely once trimmed: " 2.5 " gives 2.5, while "2.5s",
// an empty string, "inf" and "nan" give nothing.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;

    char* end = nullptr;
    const auto value = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

// Takes one optional sign and at most nine digits, which always fits an int: "+48000" gives 48000
// and "-3" gives -3, while "1e3", "4.0" and ten-digit numbers give nothing.
std::optional<int> parseWholeNumber (const juce::String& text)
{
    auto s = text.trim();
    const auto negative = s.startsWithChar ('-');
    if (negative || s.startsWithChar ('+'))
        s = s.substring (1);
    if (s.isEmpty() || s.length() > 9 || !s.containsOnly ("0123456789"))
        return std::nullopt;
    return negative ? -s.getIntValue() : s.getIntValue();
}

Outcome parseArguments (const juce::StringArray& args, Options& options)
{
    static const juce::StringArray flags { "--help",      "-h", "--version", "--list-presets", "--list-parameters",
                                           "--overwrite", "-y", "--stereo" };
    static const juce::StringArray valued { "--preset", "--preset-file",    "--set",    "--block",  "--tail",
                                            "--bits",   "--out-dir",        "--format", "--jobs",   "-j",
                                            "--rate",   "--tail-threshold", "--fade",   "--quality" };
    // Set by "--": every later argument is a file name, even one that begins with a dash.
    auto filesOnly = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // A lone "-" is a file name, not an option.
        if (filesOnly || !arg.startsWithChar ('-') || arg == "-")
        {
            options.files.add (arg);
            continue;
        }
        if (arg == "--")
        {
            filesOnly = true;
            continue;
        }

        auto name = arg;
        juce::String value;
        auto hasValue = false;
        // Only long options split at "="; a short one such as "-y=1" stays whole and is then
        // reported as unknown.
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            value = arg.fromFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }
        else if (arg.startsWith ("-j") && arg.length() > 2)
        {
            name = "-j"; // -j4, as make takes it
            value = arg.substring (2);
            hasValue = true;
        }

        if (flags.contains (name))
        {
            // A value given to a flag, as in --help=x, is refused rather than ignored.
            if (hasValue)
                return usageError (name + " takes no value");
            // Each flag only ever switches its field on, so repeating one changes nothing.
            options.help = options.help || name == "--help" || name == "-h";
            options.version = options.version || name == "--version";
            options.overwrite = options.overwrite || name == "--overwrite" || name == "-y";
            options.stereo = options.stereo || name == "--stereo";
            options.listPresets = options.listPresets || name == "--list-presets";
            options.listParameters = options.listParameters || name == "--list-parameters";
            continue;
        }

        if (!valued.contains (name))
            return usageError ("unknown option " + quoted (arg) + " (see --help)");

        // The next argument is taken as the value whatever it looks like, so "--preset -x" names
        // the preset "-x"; only a missing argument is an error.
        if (!hasValue)
        {
            if (i + 1 >= args.size())
                return usageError (name + " needs a value");
            value = args[++i];
        }

        // A later occurrence of a valued option replaces an earlier one, except --set, which
        // collects every ID=VALUE in order.
        if (name == "--preset")
        {
            if (value.trim().isEmpty())
                return usageError ("--preset needs a preset name (see --list-presets)");
            options.presetName = value.trim();
        }
        else if (name == "--preset-file")
        {
            if (value.isEmpty())
                return usageError ("--preset-file needs a file");
            options.presetFile = value;
        }
        else if (name == "--set")
        {
            // The ID before the first "=" must be non-blank: "mix=50" is kept whole, while "=50"
            // and "mix" are refused.
            if (!value.containsChar ('=') || value.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                return usageError ("--set needs ID=VALUE, not " + quoted (value));
            options.settings.add (value);
        }
        else if (name == "--block")
        {
            const auto n = parseWholeNumber (value);
            if (!n || *n < 1 || *n > maxBlockSize)
                return usageError ("--block needs a whole number of samples from 1 to " + juce::String (maxBlockSize) +
                                   ", not " + quoted (value));
            options.blockSize = *n;
        }
        else if (name == "--tail")
        {
            const auto seconds = parseNumber (value);
            if (!seconds || *seconds < 0.0 || *seconds > maxTailSeconds)
                return usageError ("--tail needs a number of seconds from 0 to " + juce::String (maxTailSeconds) +
                                   ", not " + quoted (value));
            options.tailSeconds = *seconds;
        }
        else if (name == "--tail-threshold")
        {
            // Trailing d, B and b characters are stripped, so "-60dB", "-60 db" and "-60" all give
            // -60; 0 and above are refused.
            const auto db = parseNumber (value.trimCharactersAtEnd ("dBdb").trim());
            if (!db || *db >= 0.0 || *db < minTailThresholdDb)
                return usageError ("--tail-threshold needs a level in dBFS below 0, down to " +
                                   juce::String (minTailThresholdDb) + ", not " + quoted (value));
            options.tailThresholdDb = *db;
        }
        else if (name == "--fade")
        {
            const auto ms = parseNumber (value);
            if (!ms || *ms < 0.0 || *ms > maxFadeMs)
                return usageError ("--fade needs a number of milliseconds from 0 to " + juce::String (maxFadeMs) +
                                   ", not " + quoted (value));
            options.fadeMs = *ms;
        }
        else if (name == "--rate")
        {
            const auto hz = parseWholeNumber (value);
            // The rate must be whole: "44100.5" fails parseWholeNumber before the range is
            // checked.
            if (!hz || *hz < static_cast<int> (minSampleRate) || *hz > static_cast<int> (maxSampleRate))
                return usageError ("--rate needs a whole number of hertz from " + juce::String (minSampleRate, 0) +
                                   " to " + juce::String (maxSampleRate, 0) + ", not " + quoted (value));
            options.sampleRate = *hz;
        }
        else if (name == "--quality")
        {
            const auto q = parseNumber (value);
            if (!q || *q < 0.0 || *q > maxQuality)
                return usageError ("--quality needs a number from 0 to " + juce::String (maxQuality, 0) + ", not " +
                                   quoted (value));
            options.quality = *q;
        }
        else if (name == "--bits")
        {
            const auto bits = parseWholeNumber (value);
            if (!bits || (*bits != 16 && *bits != 24 && *bits != 32))
                return usageError ("--bits needs 16, 24 or 32, not " + quoted (value));
            options.bitDepth = *bits;
        }
        else if (name == "--out-dir")
        {
            if (value.isEmpty())
                return usageError ("--out-dir needs a folder");
            options.outDir = value;
        }
        else if (name == "--format")
        {
            const auto* format = findOutputFormat (value.trim());
            if (format == nullptr)
                return usageError ("--format needs one of " + listOutputExtensions() + ", not " + quoted (value));
            // Stored without a leading dot and in lower case, so ".FLAC" becomes "flac"; the batch
            // planner adds the dot back.
            options.format = value.trim().trimCharactersAtStart (".").toLowerCase();
        }
        else if (name == "--jobs" || name == "-j")
        {
            const auto jobs = parseWholeNumber (value);
            if (!jobs || *jobs < 1 || *jobs > maxJobs)
                return usageError ("-j needs a whole number of files to render at once from 1 to " +
                                   juce::String (maxJobs) + ", not " + quoted (value));
            options.jobs = *jobs;
        }
    }

    // Conflicts are checked after the loop, so the order of the options does not matter.
    if (options.presetName && options.presetFile)
        return usageError ("give either --preset or --preset-file, not both");
    if (options.format && !options.outDir)
        return usageError ("--format goes with --out-dir; a single OUTPUT's extension names its format");
    // A bit depth other than zero counts as given, so --quality with any --bits value is refused.
    if (options.quality && options.bitDepth != 0)
        return usageError ("give either --quality (lossy formats) or --bits (lossless ones), not both");

    return std::nullopt;
}

} // namespace tw::render
