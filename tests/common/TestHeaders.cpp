// Carries the test binaries' precompiled header; its main comes from the shared test main and runs
// no test.
