/*
 * Plans the renders from the options, checks the whole plan before opening anything, then runs the
 * jobs. Planning turns the file names into tasks: one for [INPUT] OUTPUT, or one per INPUT with
 * --out-dir. It refuses an output that is an input, an output two tasks share, and an existing
 * output without --overwrite. runRenders then prepares each task's job on the calling thread and
 * hands it to a worker thread. It polls under one mutex for finished workers, then reports their
 * results, joins them and destroys them on the calling thread.
 */
#include "Batch.h"

#include "PluginProcessor.h"
#include "Progress.h"
#include "Render.h"
#include "Settings.h"
#include "TailEstimate.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace tw::render
{
namespace
{
/** One file to render: where it comes from (empty: the demo) and where it goes. */
struct Task
{
    juce::String inputPath;
    juce::String outputPath;
};

/** The same file whatever path names it: symbolic links and "..", and a hard link once it exists. */
bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const std::filesystem::path pa (a.getFullPathName().toStdString()), pb (b.getFullPathName().toStdString());
    if (std::filesystem::weakly_canonical (pa, error) == std::filesystem::weakly_canonical (pb, error))
        return true;
    return std::filesystem::equivalent (pa, pb, error);
}

/** A path as a shell takes it back: quoted only when it holds characters a shell would read. */
juce::String forShell (const juce::String& path)
{
    // An empty path is quoted too, giving '' so it stays one argument; otherwise the whole path
    // goes in single quotes and each ' inside becomes '\'' (close, escaped quote, reopen): it's
    // take.wav becomes 'it'\''s take.wav'.
    if (path.isNotEmpty() &&
        path.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+.,/:@%="))
        return path;
    return "'" + path.replace ("'", "'\\''") + "'";
}

/** An OUTPUT that exists, named with how to go on; nothing when none does or --overwrite allows it. */
Outcome refuseExistingOutputs (const Options& options, const std::vector<Task>& tasks)
{
    if (options.overwrite)
        return std::nullopt;

    // Every task is checked first, so a batch reports the first existing output and a count of the
    // rest in one message, e.g. "a.wav exists (and 2 more of the outputs)".
    juce::StringArray existing;
    for (const auto& task : tasks)
        if (resolve (task.outputPath).existsAsFile())
            existing.add (task.outputPath);

    if (existing.isEmpty())
        return std::nullopt;

    if (options.isBatch())
        return usageError (quoted (existing[0]) + " exists" +
                           (existing.size() > 1
                                ? " (and " + juce::String (existing.size() - 1) + " more of the outputs)"
                                : juce::String()) +
                           "; nothing was written: add --overwrite (-y) to replace, or choose another --out-dir");

    const auto& task = tasks.front();
    const auto target = resolve (task.outputPath);
    std::unique_ptr<SoundFileReader> reader;
    // Only for the demo (no INPUT) whose OUTPUT already exists as a readable recording: the
    // message suggests processing it into a sibling with "-wet" before the extension, so take.wav
    // gives take-wet.wav, each path quoted for a shell when needed.
    if (task.inputPath.isEmpty() && !SoundFileReader::open (target, task.outputPath, reader))
    {
        // One file name is the demo's OUTPUT; someone who names a recording wants it processed.
        const auto wetName = task.outputPath.dropLastCharacters (target.getFileExtension().length()) + "-wet" +
                             target.getFileExtension();
        return usageError (quoted (task.outputPath) +
                           " exists; with one file name it is taken as OUTPUT for the built-in demo, so nothing "
                           "was written. To process it: " +
                           toolName + " " + forShell (task.outputPath) + " " + forShell (wetName) +
                           " (or add --overwrite to replace it with the demo)");
    }

    return usageError (quoted (task.outputPath) +
                       " exists; nothing was written: add --overwrite (-y) to replace it, or name another OUTPUT");
}

// The last file name is always OUTPUT and a first one, when given, is INPUT; with only one name
// the task has no INPUT and renders the demo.
Outcome planSingle (const Options& options, std::vector<Task>& tasks)
{
    if (options.files.isEmpty())
        return usageError ("no OUTPUT file given (see --help)");
    if (options.files.size() > 2)
        return usageError ("too many file names: " + options.files.joinIntoString (" ") +
                           " (give at most INPUT and OUTPUT, or --out-dir DIR and any number of INPUTs)");

    Task task;
    task.outputPath = options.files[options.files.size() - 1];
    if (options.files.size() == 2)
    {
        task.inputPath = options.files[0];
        // Compared after resolving, so x.wav and ./x.wav, or a link to it, count as the same file.
        if (sameFile (resolve (task.inputPath), resolve (task.outputPath)))
            return usageError ("cannot write " + quoted (task.outputPath) +
                               ": it is the INPUT file; give OUTPUT another name");
    }
    tasks.push_back (task);
    return refuseExistingOutputs (options, tasks);
}

Outcome planBatch (const Options& options, std::vector<Task>& tasks)
{
    const auto& dirPath = *options.outDir;
    const auto dir = resolve (dirPath);
    if (!dir.isDirectory())
        return Failure { "cannot write into " + quoted (dirPath) +
                         (dir.existsAsFile() ? ": it is a file, not a folder" : ": no such folder") };
    if (!dir.hasWriteAccess())
        return Failure { "cannot write into " + quoted (dirPath) + ": the folder is not writable" };
    if (options.files.isEmpty())
        return usageError ("no INPUT files given for --out-dir (see --help)");

    for (const auto& inputPath : options.files)
    {
        const auto input = resolve (inputPath);
        const auto extension = options.format ? "." + *options.format : input.getFileExtension();
        Task task;
        task.inputPath = inputPath;
        task.outputPath = juce::File::addTrailingSeparator (dirPath) + input.getFileNameWithoutExtension() + extension;
        tasks.push_back (task);
    }

    // No render may replace an input, its own or another's, nor another render's output: the
    // command line is wrong, and nothing is rendered until it is put right.
    juce::StringArray clashes;
    // Each output is checked against every input, its own included, but only against earlier
    // tasks' outputs, so a shared output is reported once, at its second task: a/x.wav and b/x.wav
    // both aim at out/x.wav, and b/x.wav is refused. Each task records at most one clash.
    for (size_t i = 0; i < tasks.size(); ++i)
    {
        const auto& task = tasks[i];
        const auto output = resolve (task.outputPath);
        auto clash = false;
        for (size_t j = 0; j < tasks.size() && !clash; ++j)
            if ((clash = sameFile (output, resolve (tasks[j].inputPath))))
                clashes.add ("cannot write " + quoted (task.outputPath) + ": it would replace the input " +
                             quoted (tasks[j].inputPath));
        for (size_t j = 0; j < i && !clash; ++j)
            if ((clash = sameFile (output, resolve (tasks[j].outputPath))))
                clashes.add ("cannot write " + quoted (task.outputPath) + " for " + quoted (task.inputPath) + ": " +
                             quoted (tasks[j].inputPath) + " is rendered there");
    }
    if (!clashes.isEmpty())
        return usageError (clashes[0] +
                           (clashes.size() > 1 ? " (and " + juce::String (clashes.size() - 1) + " more such clashes)"
                                               : juce::String()) +
                           "; nothing was written");

    return refuseExistingOutputs (options, tasks);
}

/** Opens a task's files and builds its job. Message thread. */
Outcome prepareTask (const Task& task, const Options& options, std::unique_ptr<RenderJob>& job)
{
    // The output is checked before the input is opened, so an unusable OUTPUT fails without
    // reading the INPUT.
    OutputTarget target;
    if (auto failure = checkOutput (task.outputPath, options, target))
        return failure;

    std::unique_ptr<InputSignal> input;
    if (task.inputPath.isEmpty())
        input = makeDemoInput();
    else if (auto failure = openInput (task.inputPath, options.blockSize, input))
        return failure;

    return RenderJob::prepare (std::move (input), target, options, job);
}

/** A job on its worker thread. */
struct Running
{
    std::unique_ptr<RenderJob> job;
    std::thread thread;
    // The worker writes result under the same lock as finished; the scheduler reads it only after
    // seeing finished and joining the thread. An empty result means the job succeeded.
    Outcome result;
    bool finished = false; // guarded by the scheduler's mutex
};

int defaultJobs()
{
    // hardware_concurrency may report 0 when unknown; the clamp turns that into one job and caps
    // larger counts at maxJobs.
    return juce::jlimit (1, maxJobs, static_cast<int> (std::thread::hardware_concurrency()));
}
} // namespace

Outcome runRenders (const Options& options, std::ostream& out, std::ostream& err, const RunContext& context)
{
    std::vector<Task> tasks;
    if (auto failure = options.isBatch() ? planBatch (options, tasks) : planSingle (options, tasks))
        return failure;

    if (options.isBatch())
    {
        // A preset or setting that is wrong is wrong for every file: one message, before any file.
        PluginProcessor processor;
        // This processor only validates the preset and settings, then is destroyed at the end of
        // the block; each job runs with its own.
        juce::String presetName;
        if (auto failure = configure (processor, options, presetName))
            return failure;
    }

    const auto numTasks = static_cast<int> (tasks.size());
    // Both planners refuse an empty file list, so numTasks and maxRunning are at least 1. An
    // explicit -j wins over the core count, and neither goes above the number of files: -j 8 with
    // 3 INPUTs runs 3 at once.
    const auto maxRunning =
        static_cast<size_t> (juce::jmin (options.jobs > 0 ? options.jobs : defaultJobs(), numTasks));
    const auto isCancelled = [&context] { return context.cancelled != nullptr && context.cancelled->load(); };
    const auto started = std::chrono::steady_clock::now();

    ProgressLine progress (err, context.showProgress);
    std::mutex mutex;
    std::condition_variable finishedSignal;
    std::vector<std::unique_ptr<Running>> running;
    std::optional<Failure> singleFailure;
    int written = 0, failed = 0, interrupted = 0;
    double audioSeconds = 0.0;
    auto notedEndlessTail = false;

    const auto printLine = [&] (std::ostream& stream, const juce::String& line)
    {
        progress.wipe();
        stream << toolName << ": " << line << '\n' << std::flush;
    };
    // Interruptions and failures are counted apart. A single render keeps its failure to return; a
    // batch prints failures as they occur but not interruptions, which the closing result reports.
    const auto report = [&] (const Failure& failure)
    {
        if (failure.exitCode == exitInterrupted)
            ++interrupted;
        else
            ++failed;

        if (!options.isBatch())
            singleFailure = failure;
        else if (failure.exitCode != exitInterrupted)
            printLine (err, failure.message);
    };

    size_t next = 0;
    // After cancellation no new task starts, but the loop goes on until every running worker has
    // been collected and joined.
    while (running.size() > 0 || (next < tasks.size() && !isCancelled()))
    {
        while (running.size() < maxRunning && next < tasks.size() && !isCancelled())
        {
            const auto& task = tasks[next++];
            std::unique_ptr<RenderJob> job;
            // A task that fails to prepare counts as failed, and its slot goes to the next task at
            // once.
            if (auto failure = prepareTask (task, options, job))
            {
                report (*failure);
                continue;
            }

            for (const auto& note : job->getNotes())
                printLine (err, "note: " + note);

            if (job->hasEndlessTail() && !notedEndlessTail)
            {
                notedEndlessTail = true;
                printLine (err, "note: these settings ring on without end; rendering at most " +
                                    juce::String (TailEstimate::maximumSeconds, 0) +
                                    " s of tail, faded out at its end (--tail sets another length)");
            }

            auto entry = std::make_unique<Running>();
            entry->job = std::move (job);
            // The entry is held by unique_ptr, so the raw slot pointer stays valid while the
            // vector grows or loses other entries.
            entry->thread = std::thread (
                [&mutex, &finishedSignal, &context, slot = entry.get()]
                {
                    auto result = slot->job->run (context.cancelled);
                    const std::lock_guard<std::mutex> lock (mutex);
                    slot->result = std::move (result);
                    slot->finished = true;
                    finishedSignal.notify_one();
                });
            running.push_back (std::move (entry));
        }

        std::vector<std::unique_ptr<Running>> done;
        {
            std::unique_lock<std::mutex> lock (mutex);
            // Waits at most 100 ms even when no worker finishes, so the progress line keeps
            // moving; the predicate also catches workers that finished before the wait began.
            finishedSignal.wait_for (
                lock, std::chrono::milliseconds (100),
                [&] { return std::any_of (running.begin(), running.end(), [] (auto& r) { return r->finished; }); });
            for (auto it = running.begin(); it != running.end();)
            {
                if ((*it)->finished)
                {
                    done.push_back (std::move (*it));
                    it = running.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }

        // Joined and destroyed here, on the thread that made the processor.
        for (auto& entry : done)
        {
            // The worker has already set finished, so join only waits for its thread to return;
            // done goes out of scope at the end of the loop body, destroying the jobs on this
            // thread.
            entry->thread.join();
            if (entry->result)
            {
                report (*entry->result);
                continue;
            }

            ++written;
            audioSeconds += entry->job->getAudioSeconds();
            printLine (out, entry->job->getSummary());
            for (const auto& warning : entry->job->getWarnings())
                printLine (err, "warning: " + warning);
        }

        // Each completed task counts as one and each running one by its own fraction: 3 done plus
        // two running at 0.5 and 0.25, out of 8, shows 3.75 / 8.
        auto fraction = static_cast<double> (written + failed + interrupted);
        for (const auto& entry : running)
            fraction += entry->job->getProgress();
        progress.show (fraction / numTasks, written + failed + interrupted, numTasks);
    }

    if (!options.isBatch())
    {
        if (singleFailure)
            return singleFailure;
        // A stored failure comes first; otherwise a cancelled single render that wrote nothing is
        // reported as interrupted.
        if (isCancelled() && written == 0)
            return Failure { "interrupted; nothing was written", exitInterrupted };
        return std::nullopt;
    }

    // The real-time factor divides audio time by wall time, kept above zero: 120 s of audio in 10
    // s shows 12.0x.
    const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    printLine (out, juce::String (written) + " of " + juce::String (numTasks) + " files written into " +
                        quoted (*options.outDir) + " in " + juce::String (wallSeconds, 1) + " s (" +
                        juce::String (audioSeconds, 1) + " s of audio, " +
                        juce::String (audioSeconds / juce::jmax (wallSeconds, 1.0e-6), 1) + "x real time)");

    // Cancellation outranks failures in the result.
    if (isCancelled())
        return Failure { "interrupted; " + juce::String (written) + " of " + juce::String (numTasks) +
                             " files were written, the others not",
                         exitInterrupted };
    if (failed > 0)
        return Failure { juce::String (failed) + " of " + juce::String (numTasks) + " files failed" +
                         (written > 0 ? "; the other " + juce::String (written) + " were written" : juce::String()) };
    return std::nullopt;
}

} // namespace tw::render
