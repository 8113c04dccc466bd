#pragma once

#include "Renderer.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tw::render
{
/** Why a step failed: the one line the user sees (without the tool's name) and the exit code. */
struct Failure
{
    juce::String message;
    int exitCode = exitFailure;
};

/** Nothing when the step succeeded. */
using Outcome = std::optional<Failure>;

inline Failure usageError (const juce::String& message)
{
    return { message, exitUsage };
}

inline juce::String quoted (const juce::String& text)
{
    return "'" + text + "'";
}

/** A path from the command line, relative to the working folder. */
inline juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

} // namespace tw::render
