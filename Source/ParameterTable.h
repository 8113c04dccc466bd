#pragma once

#include <array>
#include <cstddef>
#include <string_view>

/** The parameter kinds, in the order their values are fixed. */
enum ParameterType
{
    Mix = 0,
    OutputGain,
    DriverFeedback,
    DriverDelay,
    PFreq,
    PRange,
    PPeriod,
    PLayers,
    TFeedback,
    TFeedbackTexture,
    Stereo,
    OscEnabled,
    CEnabled,
    CFeedback,
    CPredelay,
    CDepth,
    CPeriod,
    numParameterTypes // also "no kind"
};

/** A host parameter: its kind and the chorus stage it belongs to (-1 none, 0 a, 1 b). */
struct ParameterRef
{
    ParameterType type;
    int stage;

    constexpr bool operator== (const ParameterRef& other) const noexcept
    {
        return type == other.type && stage == other.stage;
    }
};

/** The JUCE parameter class a parameter is made with. */
enum class ParameterForm
{
    continuous, // 0 to 1, step 0.01, default 0.5
    toggle,     // default on
    layers      // 1 to 12, default 5
};

/** The grid of the editor that holds a parameter's control: the main grid or a stage tab. */
enum class ControlGrid
{
    main,
    chorusA,
    chorusB,
    driver,
    phaser,
    texture,
    numGrids
};

/** Everything the plug-in knows about one host parameter outside the stage it drives. */
struct ParameterInfo
{
    std::string_view id; // also the name hosts show
    ParameterType type;
    int stage;
    ParameterForm form;
    ControlGrid grid;
    int cell;          // in the grid's reading order
    int labelDecimals; // of the label text; layers show a whole number of their own
    int labelOrder;    // place in the refresh an opening editor receives
    std::string_view hint;
    bool fineTuneHint; // the hint tells that holding ctrl tunes finely

    [[nodiscard]] constexpr ParameterRef ref() const noexcept { return { type, stage }; }
};

/**
    The plug-in's 22 host parameters, in the order hosts list them. The parameter model, the
    dispatch, the label refresh order, the editor's layout and hints, and the tools' listings are
    all derived from this table; a new parameter is one row here and its apply function in the
    dispatch.
*/
// clang-format off
inline constexpr std::array<ParameterInfo, 22> parameterTable { {
    //  id                  type              stage form                    grid                  cell dec order hint                                             fine
    { "OutputGain",       OutputGain,       -1, ParameterForm::continuous, ControlGrid::main,    2,   1,  4,   "Output gain.",                                   true  },
    { "Mix",              Mix,              -1, ParameterForm::continuous, ControlGrid::main,    0,   0,  3,   "Overall dry/wet mix.",                           false },
    { "DriverFeedback",   DriverFeedback,   -1, ParameterForm::continuous, ControlGrid::driver,  0,   1,  0,   "Driver stage feedback.",                         true  },
    { "DriverDelay",      DriverDelay,      -1, ParameterForm::continuous, ControlGrid::driver,  1,   1,  1,   "Driver stage delay.",                            true  },
    { "CEnabled_a",       CEnabled,          0, ParameterForm::toggle,     ControlGrid::main,    1,   0, 11,   "Stage C|a: enabled.",                            false },
    { "CPredelay_a",      CPredelay,         0, ParameterForm::continuous, ControlGrid::chorusA, 0,   1, 13,   "Stage C|a: delay.",                              true  },
    { "CDepth_a",         CDepth,            0, ParameterForm::continuous, ControlGrid::chorusA, 1,   2, 14,   "Stage C|a: modulation depth.",                   false },
    { "CFeedback_a",      CFeedback,         0, ParameterForm::continuous, ControlGrid::chorusA, 2,   1, 12,   "Stage C|a: feedback.",                           false },
    { "CPeriod_a",        CPeriod,           0, ParameterForm::continuous, ControlGrid::chorusA, 3,   1, 10,   "Stage C|a: modulation period.",                  true  },
    { "CEnabled_b",       CEnabled,          1, ParameterForm::toggle,     ControlGrid::main,    3,   0, 16,   "Stage C|b: enabled.",                            false },
    { "CPredelay_b",      CPredelay,         1, ParameterForm::continuous, ControlGrid::chorusB, 0,   1, 18,   "Stage C|b: delay.",                              true  },
    { "CDepth_b",         CDepth,            1, ParameterForm::continuous, ControlGrid::chorusB, 1,   2, 19,   "Stage C|b: modulation depth.",                   false },
    { "CFeedback_b",      CFeedback,         1, ParameterForm::continuous, ControlGrid::chorusB, 2,   1, 17,   "Stage C|b: feedback.",                           false },
    { "CPeriod_b",        CPeriod,           1, ParameterForm::continuous, ControlGrid::chorusB, 3,   1, 15,   "Stage C|b: modulation period.",                  true  },
    { "PRange",           PRange,           -1, ParameterForm::continuous, ControlGrid::phaser,  0,   1,  7,   "Stage P: range in octaves.",                     false },
    { "PFreq",            PFreq,            -1, ParameterForm::continuous, ControlGrid::phaser,  1,   1,  6,   "Stage P: center frequency.",                     true  },
    { "PPeriod",          PPeriod,          -1, ParameterForm::continuous, ControlGrid::phaser,  2,   1,  8,   "Stage P: period.",                               true  },
    { "PLayers",          PLayers,          -1, ParameterForm::layers,     ControlGrid::phaser,  3,   0,  9,   "Stage P: layers.",                               false },
    { "OscEnabled",       OscEnabled,       -1, ParameterForm::toggle,     ControlGrid::texture, 0,   0, 20,   "Enable master LFO (all stages).",                false },
    { "Stereo",           Stereo,           -1, ParameterForm::toggle,     ControlGrid::texture, 2,   0,  5,   "Enable stereo LFO phasing (all stages).",        false },
    { "TFeedback",        TFeedback,        -1, ParameterForm::continuous, ControlGrid::texture, 1,   1,  2,   "Texture stage: feedback.",                       false },
    { "TFeedbackTexture", TFeedbackTexture, -1, ParameterForm::continuous, ControlGrid::texture, 3,   1, 21,   "Texture stage: feedback texture.",               false },
} };
// clang-format on

inline constexpr int numParameters = static_cast<int> (parameterTable.size());

namespace ParameterTable
{
/** The row of a parameter, or -1 when the table has none. Any stage above 0 is stage b. */
[[nodiscard]] constexpr int indexOf (ParameterRef ref) noexcept
{
    const auto stage = ref.stage < 0 ? -1 : (ref.stage > 0 ? 1 : 0);
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (parameterTable[i].type == ref.type && parameterTable[i].stage == stage)
            return static_cast<int> (i);
    return -1;
}

/** The kind's name: its parameter identifier without a stage suffix. */
[[nodiscard]] constexpr std::string_view kindName (ParameterType type) noexcept
{
    for (const auto& row : parameterTable)
        if (row.type == type)
            return row.stage < 0 ? row.id : row.id.substr (0, row.id.size() - 2);
    return {};
}

/** The rows in the order an opening editor receives their labels. */
[[nodiscard]] constexpr std::array<ParameterRef, parameterTable.size()> labelRefreshOrder() noexcept
{
    std::array<ParameterRef, parameterTable.size()> order {};
    for (const auto& row : parameterTable)
        order[static_cast<size_t> (row.labelOrder)] = row.ref();
    return order;
}

/** How many controls one editor grid holds. */
[[nodiscard]] constexpr int numCells (ControlGrid grid) noexcept
{
    auto cells = 0;
    for (const auto& row : parameterTable)
        cells += row.grid == grid ? 1 : 0;
    return cells;
}

/** The table's own rules, checked when it is compiled: identifiers follow the naming rule, every
    kind has its rows, each grid's cells and the refresh order are complete and without repeats. */
[[nodiscard]] constexpr bool isConsistent() noexcept
{
    for (int t = 0; t < numParameterTypes; ++t)
        if (kindName (static_cast<ParameterType> (t)).empty())
            return false;

    std::array<bool, parameterTable.size()> ordered {};
    for (const auto& row : parameterTable)
    {
        const auto name = kindName (row.type);
        const auto suffix = row.stage < 0 ? std::string_view() : (row.stage == 0 ? std::string_view ("_a") : "_b");
        if (row.id.size() != name.size() + suffix.size() || row.id.substr (0, name.size()) != name ||
            row.id.substr (name.size()) != suffix)
            return false;

        if (row.labelOrder < 0 || row.labelOrder >= numParameters || ordered[static_cast<size_t> (row.labelOrder)])
            return false;
        ordered[static_cast<size_t> (row.labelOrder)] = true;

        if (row.cell < 0 || row.cell >= numCells (row.grid))
            return false;
        for (const auto& other : parameterTable)
            if (&other != &row && other.grid == row.grid && other.cell == row.cell)
                return false;
        if (indexOf (row.ref()) != static_cast<int> (&row - parameterTable.data()))
            return false;
    }
    return true;
}

static_assert (isConsistent());

} // namespace ParameterTable
