/*
 * Turns a command line into work and an exit code: it builds the help text, converts the raw
 * arguments to Strings, and parses and dispatches one command line. readArguments produces the
 * StringArray that runRenderer takes, refusing any argument that is not valid UTF-8. runRenderer
 * parses into Options, then answers --help or --version itself, hands listing requests to
 * runListings and everything else to runRenders. Every path ends in one Outcome, empty on success.
 * A failure's message goes to err as a single line, and its exit code becomes the return value.
 */
#include "Renderer.h"

#include "Batch.h"
#include "CommandLine.h"
#include "DemoSignal.h"
#include "Listings.h"
#include "ModelTree.h"

#include <qmrk_gui/qmrk_gui.h>
#include "SoundFile.h"

namespace tw::render
{
juce::String getUsage()
{
    // Collects the id of every toggle row in parameterTable, so the --set help lists exactly the
    // switches that accept on/off; a new toggle row shows up here without editing the text.
    juce::StringArray switches;
    for (const auto& row : parameterTable)
        if (row.form == ParameterForm::toggle)
            switches.add (juce::String (row.id.data(), row.id.size()));

    // Limits are printed from the named constants rather than written out, so changing a constant
    // changes the help as well; juce::String (value, 0) prints a double with no decimal places.
    juce::String text;
    text << "Usage: " << toolName << " [INPUT] OUTPUT [options]\n"
         << "       " << toolName << " [options] --out-dir DIR INPUT...\n"
         << "\n"
         << "Renders INPUT offline through the Tanglewave effect into OUTPUT. Without INPUT it renders\n"
         << "a built-in demo of plucked strings and drums (stereo, " << juce::String (demoSampleRate, 0) << " Hz).\n"
         << "With --out-dir it renders every INPUT into DIR under the INPUT's own name.\n"
         << "\n"
         << "  INPUT   a mono or stereo audio file: WAV, AIFF, FLAC, Ogg Vorbis, Opus, MP3 or another\n"
         << "          format libsndfile reads\n"
         << "  OUTPUT  a file whose extension names its format: .wav (32-bit float unless --bits says\n"
         << "          otherwise), .aif/.aiff (24-bit), .flac (24-bit), .ogg/.oga (Vorbis), .opus or .mp3;\n"
         << "          it has INPUT's channels and text tags (title, artist, album, ..., where the\n"
         << "          format holds them). An existing OUTPUT is never replaced without --overwrite, and\n"
         << "          then only when the render succeeds.\n"
         << "          The effect runs at INPUT's sample rate unless --rate names another; when the\n"
         << "          format cannot hold INPUT's rate (Opus: 8, 12, 16, 24 or 48 kHz; MP3: 8 to 48 kHz)\n"
         << "          INPUT is resampled to the nearest rate it holds, and the tool says so.\n"
         << "\n"
         << "Options:\n"
         << "  --preset NAME       a factory preset; case, spaces and punctuation do not matter (default:\n"
         << "                      the plug-in's default, \"Default\")\n"
         << "  --preset-file FILE  a preset file (.tw10) saved by the plug-in\n"
         << "  --set ID=VALUE      sets a parameter after the preset; repeatable. VALUE is a host value\n"
         << "                      from 0 to 1, a whole number from " << ModelTree::minLayers << " to "
         << ModelTree::maxLayers << " for PLayers, or on/off (also 1/0,\n"
         << "                      true/false) for " << switches.joinIntoString (", ") << "\n"
         << "  --stereo            renders a mono INPUT through the stereo path, both channels fed with\n"
         << "                      it, into a stereo OUTPUT\n"
         << "  --rate HZ           resamples INPUT to HZ (the SoX resampler) and renders at that rate\n"
         << "  --block N           processes blocks of N samples, the last one shorter (1 to " << maxBlockSize
         << ", default " << defaultBlockSize << ")\n"
         << "  --tail SECONDS      renders exactly this long past the end of INPUT (0 to "
         << juce::String (maxTailSeconds) << "). Default: until\n"
         << "                      the output has died away (below --tail-threshold for longer than the\n"
         << "                      longest delay the settings can return), at most the tail the effect\n"
         << "                      reports for its settings\n"
         << "  --tail-threshold DB the level, in dBFS, below which the tail counts as gone (default "
         << juce::String (defaultTailThresholdDb, 0) << ")\n"
         << "  --fade MS           fades out the last MS milliseconds of a tail that --tail or the\n"
         << "                      reported tail cuts short (default " << juce::String (defaultFadeMs, 0)
         << "; 0 for none)\n"
         << "  --bits N            output sample size: 16, 24 or 32 (32 is float, WAV only); WAV, AIFF\n"
         << "                      and FLAC take 16 or 24; refused for the lossy formats (Ogg, Opus, MP3)\n"
         << "  --quality Q         the lossy formats' quality, 0 (smallest file) to " << juce::String (maxQuality, 0)
         << " (best), variable\n"
         << "                      bit rate (default " << juce::String (defaultQuality, 0) << ")\n"
         << "  --out-dir DIR       renders every INPUT into the existing folder DIR; a failed file is\n"
         << "                      reported by name and the others go on\n"
         << "  --format EXT        with --out-dir: the output format (" << listOutputExtensions() << ");\n"
         << "                      default: each INPUT's own extension\n"
         << "  -j N, --jobs N      renders up to N files at once (1 to " << maxJobs << ", default: one per core)\n"
         << "  -y, --overwrite     replaces OUTPUT files that exist (without it the tool refuses them and\n"
         << "                      writes nothing)\n"
         << "  --list-presets      prints the factory presets by category and exits\n"
         << "  --list-parameters   prints the parameters in host order with their ranges, values and\n"
         << "                      labels (after --preset, --preset-file and --set) and exits\n"
         << "  -h, --help          prints this help and exits\n"
         << "  --version           prints the version and exits\n"
         << "\n"
         << "Examples:\n"
         << "  " << toolName << " demo.wav\n"
         << "  " << toolName << " guitar.wav guitar-wet.wav --preset \"cowboy bebop\" --set Mix=0.4\n"
         << "  " << toolName << " di.wav di-wide.flac --stereo --preset \"flight of dragons\"\n"
         << "  " << toolName << " song.flac song-wet.opus --quality 8\n"
         << "  " << toolName << " --preset Low --out-dir wet --format flac dry/*.flac dry/*.mp3\n"
         << "  " << toolName << " --preset Low --set PLayers=8 --list-parameters\n"
         << "\n"
         << "A progress bar is drawn on stderr when it is a terminal, and a summary line follows each render.\n"
         << "Exit status: 0 success; 1 a file that cannot be read or written, or a failed render (any\n"
         << "file of a batch); 2 anything wrong on the command line (an unknown option, preset or\n"
         << "parameter, a value out of range, an OUTPUT that exists without --overwrite), and then\n"
         << "nothing is written; 130 interrupted.\n";
    return text;
}

bool readArguments (int argc, const char* const* argv, juce::StringArray& args, std::ostream& err)
{
    // Cleared first so a reused array never mixes old arguments with new ones; after a failure it
    // holds only the arguments before the bad one.
    args.clear();

    // Starts at 1 to skip the program name, since runRenderer takes the arguments without it.
    for (int i = 1; i < argc; ++i)
    {
        // The raw bytes are checked before any String is made from them; the reported number
        // counts like argv, so the first argument after the program name is "argument 1".
        if (!qmrk_gui::isValidUtf8Text (argv[i], std::strlen (argv[i])))
        {
            err << toolName << ": argument " << i << " is not valid UTF-8\n" << std::flush;
            // Stops at the first bad argument, with its message already flushed to err.
            return false;
        }

        args.add (juce::String::fromUTF8 (argv[i]));
    }

    return true;
}

int runRenderer (const juce::StringArray& args, std::ostream& out, std::ostream& err, const RunContext& context)
{
    // Help and version are honoured only when the whole command line parsed, so a --help beside an
    // unknown option still reports the error.
    Options options;
    auto outcome = parseArguments (args, options);

    // An empty Outcome means success throughout, so this branch runs only after a successful
    // parse.
    if (!outcome)
    {
        if (options.help)
        {
            out << getUsage();
            return exitOk;
        }
        if (options.version)
        {
            out << toolName << ' ' << TW_VERSION_STRING << '\n';
            return exitOk;
        }

        // Either listing flag takes precedence over rendering, and then no render runs; only
        // runRenders receives err and the context with its progress and cancellation flags.
        outcome = (options.listPresets || options.listParameters) ? runListings (options, out)
                                                                  : runRenders (options, out, err, context);
    }

    // out is flushed before any error goes to err, so results already printed come ahead of the
    // message when both streams share a terminal.
    out.flush();
    // Reached with an empty Outcome only when the listing or the renders succeeded.
    if (!outcome)
        return exitOk;

    // Every failure, whether from the parser or from the work, ends as one line prefixed with the
    // tool's name; the exit code is taken from the failure itself, so this function never picks
    // between the codes.
    err << toolName << ": " << outcome->message << '\n' << std::flush;
    return outcome->exitCode;
}

} // namespace tw::render
