#pragma once

#include <array>

/**
    How long the wet path rings on after its input stops: the time until its output stays below
    -90 dB of a full-scale input, from the settings alone.

    Every stage is bounded the same way: an input that peaks at A and then stops leaves an output
    that peaks at most at the stage's gain times A and then decays at the stage's slowest rate.
    The stages run in series, so their times add; each stage's time is computed for what the
    stages before it can hand on and for what the stages after it can amplify. The bounds are
    meant to be safe rather than tight: a host that cuts the tail short cuts echoes off, one that
    runs a little long only renders silence.
*/
struct TailEstimate
{
    /** Level, relative to a full-scale input, below which the tail counts as gone. */
    static constexpr double thresholdDecibels = -90.0;

    /** The longest tail reported as a time; a loop that cannot decay reports infinity. */
    static constexpr double maximumSeconds = 60.0;

    /** The low-cut ahead of the mix removes what lies far below it, so slower all-pass rings than
        this rate are not followed. */
    static constexpr double slowestRingHz = 20.0;

    struct Chorus
    {
        bool on = false;
        double predelayMs = 0.0, depthMs = 0.0, longestMs = 0.0, feedback = 0.0;
    };

    struct Phaser
    {
        double centreHz = 0.0, octaves = 0.0, feedback = 0.0;
        int stages = 0;
    };

    struct Settings
    {
        double driverDelayMs = 0.0, driverFeedback = 0.0;
        bool autoPan = false;
        bool sweeping = false; // LFOs on: sweeps reach centre / 2^octaves
        Phaser phaser, finalPhaser;
        std::array<Chorus, 2> choruses;
        double lowCutHz = 0.0;
        double mix = 0.0;        // 0..1
        double outputGain = 0.0; // linear
    };

    /** Seconds, up to maximumSeconds; +infinity when a feedback loop keeps its level. */
    [[nodiscard]] static double seconds (const Settings& settings);

    /** The longest a sound can take to come back out of the delay lines: the driver's delay plus
        the longest chorus delay that is on. Output quieter than the tail's threshold for longer
        than this has nothing left to return. */
    [[nodiscard]] static double longestDelaySeconds (const Settings& settings);

    /** The delayed, fed-back part of a comb: y[t] = a·x[t - D] ± g·y[t - D], for an input that
        peaked at inputPeak. Seconds until it stays below level; infinity for g >= 1. */
    [[nodiscard]] static double echoSeconds (double periodSeconds, double loopGain, double inputPeak, double level);
};
