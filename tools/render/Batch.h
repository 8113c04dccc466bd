#pragma once

#include "CommandLine.h"

#include <ostream>

namespace tw::render
{
/**
    Renders [INPUT] OUTPUT, or with --out-dir every INPUT into that folder, up to -j files at a
    time. Each file has a processor of its own, made, configured and destroyed on the calling
    (message) thread; worker threads only process blocks and write. Summaries go to out. A single
    render's failure is returned; in a batch each file's failure is printed to err as it happens,
    the others go on, and the result reports how many failed.
*/
Outcome runRenders (const Options& options, std::ostream& out, std::ostream& err, const RunContext& context);

} // namespace tw::render
