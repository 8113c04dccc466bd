/*
 * ProgressLine draws a text bar that is rewritten in place with carriage returns. It keeps the
 * text last drawn, so it can skip redraws that change nothing and blank exactly that many
 * characters when wiped. The destructor wipes, so the stream is never left with a half bar.
 */
#include "Progress.h"

#include <string>

namespace tw::render
{
namespace
{
constexpr int barWidth = 40;
} // namespace

ProgressLine::ProgressLine (std::ostream& s, bool isEnabled)
    : stream (s)
    , enabled (isEnabled)
{
}

ProgressLine::~ProgressLine()
{
    wipe();
}

void ProgressLine::show (double fraction, int filesDone, int numFiles)
{
    // When disabled nothing is drawn and shown stays empty, so wipe has nothing to erase either.
    if (!enabled)
        return;

    fraction = juce::jlimit (0.0, 1.0, fraction);
    // The count is truncated. For example, fraction 0.5 gives 20 '#' and 20 '-' followed by "
    // 50%", and 0.999 gives 39 '#' and " 99%".
    const auto filled = static_cast<int> (barWidth * fraction);
    auto text = "[" + juce::String::repeatedString ("#", filled) +
                juce::String::repeatedString ("-", barWidth - filled) + "] " +
                juce::String (static_cast<int> (100.0 * fraction)).paddedLeft (' ', 3) + "%";
    if (numFiles > 1)
        text << "  " << filesDone << " of " << numFiles << " files";

    // Redrawn only when it changes: a terminal is slow to take a line many times a second.
    if (text == shown)
        return;

    stream << '\r' << text;
    // A shorter line would leave the old line's last characters on screen, so they are overwritten
    // with spaces and the new text is drawn again.
    if (text.length() < shown.length())
        stream << std::string (static_cast<size_t> (shown.length() - text.length()), ' ') << '\r' << text;
    stream << std::flush;
    shown = text;
}

// Clearing shown makes the next show draw even text identical to what was wiped.
void ProgressLine::wipe()
{
    if (shown.isEmpty())
        return;

    stream << '\r' << std::string (static_cast<size_t> (shown.length()), ' ') << '\r' << std::flush;
    shown.clear();
}

} // namespace tw::render
