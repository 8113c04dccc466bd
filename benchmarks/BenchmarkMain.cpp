// The entry point of the timing executables: Google Benchmark's own, inside a temporary home (no
// real user presets are read or written) and with JUCE initialised for the processor's timers.
#include <benchmark/benchmark.h>

#include "BenchmarkCases.h"

int main (int argc, char** argv)
{
    const tw::bench::ScopedTemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
