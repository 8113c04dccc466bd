#pragma once

#include "CommandLine.h"

#include <ostream>

namespace tw::render
{
/** --list-presets and --list-parameters: prints what the options ask for to out. Message thread. */
Outcome runListings (const Options& options, std::ostream& out);

} // namespace tw::render
