/*
 * Integer and float arithmetic behind the editor's zoom: membership in the fixed level list,
 * scaled window sizes, the levels a screen can hold, stepping between them, and keeping a window
 * on screen. Nothing here keeps state, so callers pass the offered list from getOfferedLevels back
 * into step.
 */
namespace qmrk_gui
{
bool EditorZoom::isLevel (int percent) noexcept
{
    return std::find (levels.begin(), levels.end(), percent) != levels.end();
}

juce::Rectangle<int> EditorZoom::getZoomedSize (juce::Rectangle<int> designSize, int percent) noexcept
{
    // Whole percentages of whole sizes: exact in integers, no rounding of the scale involved.
    return { designSize.getWidth() * percent / 100, designSize.getHeight() * percent / 100 };
}

std::vector<int> EditorZoom::getOfferedLevels (juce::Rectangle<int> designSize, float hostScale,
                                               juce::Rectangle<int> userArea)
{
    std::vector<int> offered;

    // A zero, negative, NaN or infinite host scale would make every size test meaningless, so it
    // counts as 1.
    if (!(hostScale > 0.0f) || !std::isfinite (hostScale))
        hostScale = 1.0f;

    for (const auto level : levels)
    {
        const auto size = getZoomedSize (designSize, level).toFloat() * hostScale;

        // Example: a design size of 800x500 at 250% is 2000x1250, and at host scale 1.5 it is
        // 3000x1875; on a 2560x1440 area that level is left out, while 200% is kept whatever its
        // size.
        if (level <= largestAlwaysOffered ||
            (size.getWidth() <= (float) userArea.getWidth() && size.getHeight() <= (float) userArea.getHeight()))
            offered.push_back (level);
    }

    return offered;
}

int EditorZoom::step (const std::vector<int>& offered, int current, int direction) noexcept
{
    if (direction > 0)
    {
        for (const auto level : offered)
            if (level > current)
                return level;
    }
    else if (direction < 0)
    {
        // Walking from the top makes the first level below current the nearest one; this needs
        // offered in ascending order.
        for (auto it = offered.rbegin(); it != offered.rend(); ++it)
            if (*it < current)
                return *it;
    }

    return current;
}

juce::Point<int> EditorZoom::getOnScreenPosition (juce::Rectangle<int> window, juce::Rectangle<int> userArea) noexcept
{
    // When the window is larger than the area, end - size falls below start and jmax pins the
    // position at start, so the top-left corner stays inside.
    const auto place = [] (int position, int size, int start, int end)
    { return juce::jlimit (start, juce::jmax (start, end - size), position); };

    return { place (window.getX(), window.getWidth(), userArea.getX(), userArea.getRight()),
             place (window.getY(), window.getHeight(), userArea.getY(), userArea.getBottom()) };
}

} // namespace qmrk_gui
