#include "TabbedControlSuite.h"

juce::Array<int> TabbedControlSuite::gridKinds (ControlGrid grid)
{
    juce::Array<int> kinds;
    kinds.insertMultiple (0, qmrk_gui::LabeledSuiteGrid::sliderKind, ParameterTable::numCells (grid));
    for (const auto& row : parameterTable)
        if (row.grid == grid)
            kinds.set (row.cell, row.form == ParameterForm::toggle ? qmrk_gui::LabeledSuiteGrid::toggleKind
                                                                   : qmrk_gui::LabeledSuiteGrid::sliderKind);
    return kinds;
}

int TabbedControlSuite::gridRows (ControlGrid grid) noexcept
{
    constexpr auto columns = qmrk_gui::LabeledSuiteGrid::columns;
    return (ParameterTable::numCells (grid) + columns - 1) / columns;
}

TabbedControlSuite::TabbedControlSuite (qmrk_gui::LookAndFeel& lnf)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
    , phaserGrid (gridRows (ControlGrid::phaser), sliderSize, toggleSize, lnf, gridKinds (ControlGrid::phaser))
    , chorusAGrid (gridRows (ControlGrid::chorusA), sliderSize, toggleSize, lnf, gridKinds (ControlGrid::chorusA))
    , chorusBGrid (gridRows (ControlGrid::chorusB), sliderSize, toggleSize, lnf, gridKinds (ControlGrid::chorusB))
    , driverGrid (gridRows (ControlGrid::driver), sliderSize, toggleSize, lnf, gridKinds (ControlGrid::driver))
    , textureGrid (gridRows (ControlGrid::texture), sliderSize, toggleSize, lnf, gridKinds (ControlGrid::texture))
    , frameColour (lnf.outlineColour)
{
    // The tab bar and its buttons inherit it and so draw the editor's tabs.
    setLookAndFeel (&lnf);
    setTabBarDepth (tabBarDepth);

    setColour (juce::TabbedComponent::backgroundColourId, lnf.backgroundColour);
    auto& bar = getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, lnf.outlineColour);
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, lnf.textColour);
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, lnf.accentColour);
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, lnf.backgroundColour);

    // The first tab added becomes the current one, so every new editor starts on "C|a".
    addTab (chorusATabName, lnf.backgroundColour, &chorusAGrid, false);
    addTab (chorusBTabName, lnf.backgroundColour, &chorusBGrid, false);
    addTab (driverTabName, lnf.backgroundColour, &driverGrid, false);
    addTab (phaserTabName, lnf.backgroundColour, &phaserGrid, false);
    addTab (textureTabName, lnf.backgroundColour, &textureGrid, false);
}

TabbedControlSuite::~TabbedControlSuite()
{
    // Let go of the grids while they still exist; they are members and die before the base.
    clearTabs();
    setLookAndFeel (nullptr);
}

qmrk_gui::LabeledSuiteGrid& TabbedControlSuite::getChorusGrid (int stage) noexcept
{
    return stage > 0 ? chorusBGrid : chorusAGrid;
}

qmrk_gui::LabeledSuiteGrid* TabbedControlSuite::getGrid (ControlGrid grid) noexcept
{
    switch (grid)
    {
        case ControlGrid::chorusA:
            return &chorusAGrid;
        case ControlGrid::chorusB:
            return &chorusBGrid;
        case ControlGrid::driver:
            return &driverGrid;
        case ControlGrid::phaser:
            return &phaserGrid;
        case ControlGrid::texture:
            return &textureGrid;
        case ControlGrid::main:
        case ControlGrid::numGrids:
            break;
    }
    return nullptr;
}

juce::Path TabbedControlSuite::getFramePath() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto top = h - juce::jmin (h, h - (float) getTabBarDepth());

    // Starting halfway down the left edge lets the rounding skip the top-left corner, which stays
    // square under the first tab once the path is closed.
    juce::Path outline;
    outline.startNewSubPath (0.0f, top);
    outline.lineTo (w, top);
    outline.lineTo (w, h);
    outline.lineTo (0.0f, h);
    outline.lineTo (0.0f, top + (h - top) * 0.5f);

    auto frame = outline.createPathWithRoundedCorners (frameCornerRadius);
    frame.closeSubPath();
    return frame;
}

void TabbedControlSuite::paint (juce::Graphics& g)
{
    // No background: the editor's shows through.
    g.setColour (frameColour);
    g.strokePath (getFramePath(), juce::PathStrokeType (frameThickness));
}
