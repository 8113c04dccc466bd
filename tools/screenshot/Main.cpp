// Paints the editor of a freshly constructed processor into a PNG file, without a window, at one
// of the editor's own zoom levels (what users see at that zoom, not a stretched picture).
//
//   tanglewave-screenshot <output.png> [--scale <1|1.25|1.5|2|2.5|3>]

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "TemporaryHome.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
constexpr const char* usage = "usage: tanglewave-screenshot <output.png> [--scale <1|1.25|1.5|2|2.5|3>]";

/** The zoom level in percent that a scale names, or 0 when it names none. */
int toZoomPercent (const juce::String& scale)
{
    if (scale.isEmpty() || !scale.containsOnly ("0123456789."))
        return 0;

    const auto percent = juce::roundToInt (scale.getDoubleValue() * 100.0);
    const auto exact = std::abs (scale.getDoubleValue() * 100.0 - percent) < 1.0e-6;
    return exact && qmrk_gui::EditorZoom::isLevel (percent) ? percent : 0;
}

juce::Image paintEditor (int zoomPercent)
{
    PluginProcessor processor;

    // The processor starts on "Default"; loading it again makes sure of it.
    if (!processor.getPresetManager().loadDefaultPreset (false))
        return {};

    PluginEditor editor (processor);

    if (!editor.setZoomPercent (zoomPercent))
        return {};

    // The hint line as it reads with the mouse away from every control.
    editor.getHintLine().stopPolling();
    editor.getHintLine().showHintFor (nullptr);

    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (!file.getParentDirectory().createDirectory())
        return false;

    juce::MemoryOutputStream data;
    juce::PNGImageFormat png;

    if (!png.writeImageToStream (image, data))
        return false;

    return file.replaceWithData (data.getData(), data.getDataSize());
}

} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // JUCE's String copies overrun their buffers on malformed UTF-8.
        if (!qmrk_gui::isValidUtf8Text (argv[i], std::strlen (argv[i])))
        {
            std::cerr << usage << std::endl;
            return 2;
        }

        args.add (juce::String::fromUTF8 (argv[i]));
    }

    auto zoomPercent = qmrk_gui::EditorZoom::standardLevel;
    juce::String output;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--scale" && i + 1 < args.size())
            zoomPercent = toZoomPercent (args[++i]);
        else if (output.isEmpty() && !args[i].startsWith ("-"))
            output = args[i];
        else
        {
            std::cerr << usage << std::endl;
            return 2;
        }
    }

    if (output.isEmpty() || zoomPercent == 0)
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (output);
    // The user's own presets stay out of the picture and nothing is written into the real home.
    const tw::tools::TemporaryHome home ("tanglewave-screenshot");
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto image = paintEditor (zoomPercent);

    if (!image.isValid())
    {
        std::cerr << "could not build the editor with the default preset" << std::endl;
        return 1;
    }

    if (!writePng (image, file))
    {
        std::cerr << "could not write " << file.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")" << std::endl;
    return 0;
}
