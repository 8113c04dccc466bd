// The per-user settings file: whatever lies in the user's folder reads as a zoom level, and
// remembering a level afterwards works and reads back.
#include <qmrk_gui/qmrk_gui.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
struct Environment
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile folder;
    qmrk_gui::UserSettings settings { folder.getFile() };

    Environment()
    {
        if (!folder.getFile().createDirectory())
            std::abort();
    }

    ~Environment() { folder.getFile().deleteRecursively(); }
};

Environment& environment()
{
    static Environment e;
    return e;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& e = environment();
    if (!e.settings.getFile().replaceWithData (data, size))
        std::abort();

    if (!qmrk_gui::EditorZoom::isLevel (e.settings.readZoomPercent()))
        std::abort();

    if (!e.settings.writeZoomPercent (150) || e.settings.readZoomPercent() != 150)
        std::abort();

    return 0;
}
