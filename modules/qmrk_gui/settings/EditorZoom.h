#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qmrk_gui
{
/**
    The editor's zoom levels, in percent of its design size. The whole window scales uniformly;
    the host's own display scale applies on top of it.
*/
struct EditorZoom
{
    static constexpr std::array<int, 6> levels { 100, 125, 150, 200, 250, 300 };
    static constexpr int standardLevel = 100;
    /** Levels up to this one are offered on every screen; larger ones only where they fit. */
    static constexpr int largestAlwaysOffered = 200;

    [[nodiscard]] static bool isLevel (int percent) noexcept;
    [[nodiscard]] static float toScale (int percent) noexcept { return (float) percent / 100.0f; }

    /** The size of a window of designSize at a level, in its parent's pixels. */
    [[nodiscard]] static juce::Rectangle<int> getZoomedSize (juce::Rectangle<int> designSize, int percent) noexcept;

    /** The levels offered, ascending, for a window of designSize that its host shows at hostScale
        on a screen whose usable area is userArea: those always offered, and each larger one whose
        window fits into that area. */
    [[nodiscard]] static std::vector<int> getOfferedLevels (juce::Rectangle<int> designSize, float hostScale,
                                                            juce::Rectangle<int> userArea);

    /** The next offered level above current (direction > 0) or below it (direction < 0); current
        itself when there is none that way. */
    [[nodiscard]] static int step (const std::vector<int>& offered, int current, int direction) noexcept;

    /** Where a window of the given bounds goes so that it lies inside a screen's usable area,
        moved no further than needed. One larger than the area keeps its top-left corner, and so
        its title bar, inside it. */
    [[nodiscard]] static juce::Point<int> getOnScreenPosition (juce::Rectangle<int> window,
                                                               juce::Rectangle<int> userArea) noexcept;
};

/** What the preset browser's "Zoom" submenu shows and changes: the zoom of the editor around it. */
class ZoomControl
{
public:
    virtual ~ZoomControl() = default;

    /** The levels to offer now, ascending. */
    [[nodiscard]] virtual std::vector<int> getOfferedZoomLevels() const = 0;
    [[nodiscard]] virtual int getZoomPercent() const = 0;
    /** The user chose a level. */
    virtual void chooseZoom (int percent) = 0;
};

} // namespace qmrk_gui
