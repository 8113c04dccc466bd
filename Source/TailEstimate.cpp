#include "TailEstimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double twoPi = 6.283185307179586;

struct Stage
{
    double gain; // the most the stage can amplify a sustained input
    double (*seconds) (const void*, double inputPeak, double level);
    const void* context;
};

/** The slowest time constant of a swept all-pass chain, in seconds. */
double slowestTimeConstant (const TailEstimate::Phaser& phaser, bool sweeping)
{
    const auto lowest = sweeping ? phaser.centreHz / std::exp2 (std::max (0.0, phaser.octaves)) : phaser.centreHz;
    return 1.0 / (twoPi * std::max (lowest, TailEstimate::slowestRingHz));
}

struct PhaserContext
{
    const TailEstimate::Phaser& phaser;
    bool sweeping;
};

/** Each first-order section rings at most twice its input's level, decaying with its time constant;
    the loop around the chain echoes after the chain's low-frequency group delay (2τ a section). */
double phaserSeconds (const void* context, double inputPeak, double level)
{
    const auto& c = *static_cast<const PhaserContext*> (context);
    const auto stages = std::max (0, c.phaser.stages);

    if (stages == 0 || inputPeak <= level)
        return 0.0;

    const auto tau = slowestTimeConstant (c.phaser, c.sweeping);
    const auto ring = tau * (std::log (inputPeak / level) + stages * std::log (6.0));
    return ring + TailEstimate::echoSeconds (2.0 * stages * tau, c.phaser.feedback, inputPeak, level);
}

double phaserGain (const TailEstimate::Phaser& phaser)
{
    return phaser.feedback < 1.0 ? 1.0 / (1.0 - std::max (0.0, phaser.feedback)) : infinite;
}

struct DriverContext
{
    double periodSeconds, feedback, panGain;
};

double driverSeconds (const void* context, double inputPeak, double level)
{
    const auto& c = *static_cast<const DriverContext*> (context);
    return TailEstimate::echoSeconds (c.periodSeconds, c.feedback, inputPeak * c.panGain, level);
}

double chorusPeriod (const TailEstimate::Chorus& chorus)
{
    return (chorus.predelayMs +
            std::clamp (chorus.depthMs, 0.0, std::max (0.0, chorus.longestMs - chorus.predelayMs))) /
           1000.0;
}

/** The delayed signal leaves a chorus divided by 1 + |feedback|; two stages on are averaged. */
double chorusScale (const TailEstimate::Chorus& chorus, int numOn)
{
    return 1.0 / ((1.0 + std::abs (chorus.feedback)) * numOn);
}

double chorusSeconds (const void* context, double inputPeak, double level)
{
    const auto& choruses = *static_cast<const std::array<TailEstimate::Chorus, 2>*> (context);
    const auto numOn =
        static_cast<int> (std::count_if (choruses.begin(), choruses.end(), [] (auto& c) { return c.on; }));
    auto longest = 0.0;

    for (const auto& chorus : choruses)
        if (chorus.on)
            longest =
                std::max (longest, TailEstimate::echoSeconds (chorusPeriod (chorus), std::abs (chorus.feedback),
                                                              inputPeak * chorusScale (chorus, numOn), level / numOn));
    return longest;
}

double chorusGain (const std::array<TailEstimate::Chorus, 2>& choruses)
{
    const auto numOn =
        static_cast<int> (std::count_if (choruses.begin(), choruses.end(), [] (auto& c) { return c.on; }));
    auto gain = numOn == 0 ? 1.0 : 0.0;

    for (const auto& chorus : choruses)
        if (chorus.on)
            gain += std::abs (chorus.feedback) < 1.0 ? chorusScale (chorus, numOn) / (1.0 - std::abs (chorus.feedback))
                                                     : infinite;
    return gain;
}

/** A Butterworth high-pass decays at ζω = ω/√2; its transient stays within twice its input. */
double lowCutSeconds (const void* context, double inputPeak, double level)
{
    const auto hz = *static_cast<const double*> (context);
    if (hz <= 0.0 || 2.0 * inputPeak <= level)
        return 0.0;
    return std::log (2.0 * inputPeak / level) / (twoPi * hz / std::sqrt (2.0));
}

} // namespace

double TailEstimate::echoSeconds (double periodSeconds, double loopGain, double inputPeak, double level)
{
    const auto g = std::abs (loopGain);

    if (!(g < 1.0))
        return infinite;

    const auto peak = inputPeak / (1.0 - g);

    if (periodSeconds <= 0.0 || peak < level)
        return 0.0;

    if (g <= 0.0)
        return periodSeconds;

    // The part of the output that still holds the input peaks at `peak`; each round trip after it
    // multiplies by g, so round trip k peaks at g^k · peak.
    return periodSeconds * std::ceil (std::log (level / peak) / std::log (g));
}

double TailEstimate::longestDelaySeconds (const Settings& s)
{
    auto chorus = 0.0;
    for (const auto& c : s.choruses)
        if (c.on)
            chorus = std::max (chorus, chorusPeriod (c));
    return std::max (0.0, s.driverDelayMs) / 1000.0 + chorus;
}

double TailEstimate::seconds (const Settings& s)
{
    const auto wetLevel = std::max (0.0, s.mix) * std::max (0.0, s.outputGain);
    if (!(wetLevel > 0.0))
        return 0.0;

    const auto level = std::pow (10.0, thresholdDecibels / 20.0) / wetLevel;
    const auto panGain = s.autoPan ? std::sqrt (2.0) : 1.0;

    const DriverContext driver { s.driverDelayMs / 1000.0, s.driverFeedback, panGain };
    const PhaserContext phaser { s.phaser, s.sweeping };
    const PhaserContext finalPhaser { s.finalPhaser, s.sweeping };

    const std::array<Stage, 5> chain { {
        { std::abs (s.driverFeedback) < 1.0 ? panGain / (1.0 - std::abs (s.driverFeedback)) : infinite, driverSeconds,
          &driver },
        { phaserGain (s.phaser), phaserSeconds, &phaser },
        { chorusGain (s.choruses), chorusSeconds, &s.choruses },
        { phaserGain (s.finalPhaser), phaserSeconds, &finalPhaser },
        { 1.0, lowCutSeconds, &s.lowCutHz },
    } };

    // Each stage gets an equal share of the final level, divided by what the stages after it can
    // amplify; its input peaks at most at what the stages before it can make of a full-scale input.
    auto total = 0.0;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        auto inputPeak = 1.0, after = 1.0;
        for (size_t j = 0; j < i; ++j)
            inputPeak *= chain[j].gain;
        for (size_t j = i + 1; j < chain.size(); ++j)
            after *= chain[j].gain;

        if (!std::isfinite (inputPeak) || !std::isfinite (after))
            return infinite;

        total += chain[i].seconds (chain[i].context, inputPeak, level / (static_cast<double> (chain.size()) * after));

        if (!std::isfinite (total))
            return infinite;
    }

    return std::min (total, maximumSeconds);
}
