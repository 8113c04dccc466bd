#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace tw::test
{
/** One line per menu entry: "[Header]", "---", "Submenu >" with its entries indented, "id Text",
    and " (ticked)" after a ticked item. Stops before the section header named stopBefore. */
inline std::vector<std::string> outline (const juce::PopupMenu& menu, const juce::String& stopBefore = {},
                                         const std::string& indent = {})
{
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSectionHeader && stopBefore.isNotEmpty() && item.text == stopBefore)
            break;

        if (item.isSeparator)
            lines.push_back (indent + "---");
        else if (item.isSectionHeader)
            lines.push_back (indent + "[" + item.text.toStdString() + "]");
        else if (item.subMenu != nullptr)
        {
            lines.push_back (indent + item.text.toStdString() + " >");

            for (auto& line : outline (*item.subMenu, stopBefore, indent + "  "))
                lines.push_back (std::move (line));
        }
        else
            lines.push_back (indent + std::to_string (item.itemID) + " " + item.text.toStdString() +
                             (item.isTicked ? " (ticked)" : ""));
    }

    return lines;
}
} // namespace tw::test
