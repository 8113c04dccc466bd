#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace tw::render
{
/** One bar for the whole run, redrawn in place on a terminal; wiped when it goes away so that
    messages start on a clean line. */
class ProgressLine
{
public:
    ProgressLine (std::ostream& stream, bool enabled);
    ~ProgressLine();

    /** fraction of the work done, 0 to 1; the file count is shown when there is more than one file. */
    void show (double fraction, int filesDone, int numFiles);

    /** Clears the line before another message; the next show draws it again. */
    void wipe();

private:
    std::ostream& stream;
    bool enabled;
    juce::String shown;
};

} // namespace tw::render
