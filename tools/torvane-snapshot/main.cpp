// torvane-snapshot: draws the editor, built offscreen, into a PNG.
//   torvane-snapshot --out FILE.png [--view normal|extended] [--scale S] [--browser]
//                    [--browser-mode load|save|directories|progchange] [--browser-font 0..5] [--layer A|B]
//                    [--layer-browser] [--learn]
//                    [--alert buttons|textbox|thread] [--set ID=VALUE]... [--setting KEY=VALUE]... [--layout]
//                    [--gallery] [--settings [--standalone]]
// The editor opens at the stored defaults (extended view, scale 0.5: 1300 x 753) unless --view or --scale
// say otherwise; --browser-mode opens the browser in that mode, --browser-font sets its font size
// ("vornFontSize", 100% to 150%); --set gives a parameter (layered or global ID) its real value, --setting an instance
// setting (or a per-user one where that key exists) its value; --layout prints the placed components.
// --gallery draws one sheet of every look-and-feel drawing in place of the editor; --settings draws the
// settings dialogue's content (600 x 700), with --standalone as the stand-alone application shows it, its
// holder running on a fake device type so that no real device is opened. HOME and the XDG folders
// point at a temporary folder for the run, so no user's settings are read or written.

#include "EditorSnapshot.h"
#include "Gallery.h"
#include "SettingsSnapshot.h"

#include "../common/ToolMain.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace
{
constexpr const char* usage = "usage: torvane-snapshot --out FILE.png [--view normal|extended] [--scale S] [--browser]"
                              " [--browser-mode load|save|directories|progchange] [--browser-font 0..5] [--layer A|B]"
                              " [--layer-browser] [--learn] [--alert buttons|textbox|thread] [--set ID=VALUE]..."
                              " [--setting KEY=VALUE]... [--layout] [--gallery] [--settings [--standalone]]";
constexpr double minimumScale = 0.25;
constexpr double maximumScale = 2.0;
constexpr int largestBrowserFont = 5;

struct Options
{
    juce::File out;
    torvane::snapshot::EditorOptions editor;
    bool layout = false;
    bool gallery = false;
    bool settings = false;
    bool standalone = false;
};

[[noreturn]] void badOption (const juce::String& message)
{
    throw std::invalid_argument ((message + " (" + usage + ")").toStdString());
}

Options parse (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];
        const auto value = [&]
        {
            if (i + 1 >= args.size())
                badOption (option + " needs a value");
            return args[++i];
        };

        if (option == "--out")
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (option == "--view")
        {
            const auto view = value();
            if (view != "normal" && view != "extended")
                badOption ("--view is normal or extended, not '" + view + "'");
            options.editor.extended = view == "extended";
        }
        else if (option == "--scale")
        {
            const auto text = value();
            const auto scale = text.getDoubleValue();
            if (! text.containsOnly ("0123456789.") || scale < minimumScale || scale > maximumScale)
                badOption ("--scale is a number from 0.25 to 2, not '" + text + "'");
            options.editor.scale = scale;
        }
        else if (option == "--layer")
        {
            const auto layer = value();
            if (layer != "A" && layer != "B")
                badOption ("--layer is A or B, not '" + layer + "'");
            options.editor.layerB = layer == "B";
        }
        else if (option == "--alert")
        {
            options.editor.alert = value();
            const auto& alert = options.editor.alert;
            if (alert != "buttons" && alert != "textbox" && alert != "thread")
                badOption ("--alert is buttons, textbox or thread, not '" + alert + "'");
        }
        else if (option == "--set" || option == "--setting")
        {
            const auto pair = value();
            const auto key = pair.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! pair.contains ("=") || key.isEmpty())
                badOption (option + " takes NAME=VALUE, not '" + pair + "'");
            auto& target = option == "--set" ? options.editor.parameters : options.editor.settings;
            target.set (key, pair.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (option == "--layout")
            options.layout = true;
        else if (option == "--browser")
            options.editor.browser = true;
        else if (option == "--layer-browser")
            options.editor.layerBrowser = true;
        else if (option == "--browser-mode")
        {
            const auto mode = value();
            if (! juce::StringArray { "load", "save", "directories", "progchange" }.contains (mode))
                badOption ("--browser-mode is load, save, directories or progchange, not '" + mode + "'");
            options.editor.browser = true;
            options.editor.browserMode = mode;
        }
        else if (option == "--browser-font")
        {
            const auto text = value();
            if (text.length() != 1 || ! text.containsOnly ("0123456789") || text.getIntValue() > largestBrowserFont)
                badOption ("--browser-font is a whole number from 0 to 5, not '" + text + "'");
            options.editor.browserFont = text.getIntValue();
        }
        else if (option == "--learn")
            options.editor.learn = true;
        else if (option == "--gallery")
            options.gallery = true;
        else if (option == "--settings")
            options.settings = true;
        else if (option == "--standalone")
            options.standalone = true;
        else
            badOption ("unknown option '" + option + "'");
    }

    if (options.out == juce::File())
        badOption ("--out FILE.png is required");
    if (! options.out.hasFileExtension ("png"))
        badOption ("--out names a .png file");
    if (options.standalone && ! options.settings)
        badOption ("--standalone goes with --settings");
    return options;
}

int writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());

    std::cout << "png=" << file.getFullPathName() << " width=" << image.getWidth() << " height=" << image.getHeight()
              << std::endl;
    return 0;
}

/** A fresh folder for HOME and the XDG folders, removed when the run ends. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("torvane-snapshot-home", {}, false);
        folder.createDirectory();
        set ("HOME", folder);
        set ("XDG_CONFIG_HOME", folder.getChildFile ("config"));
        set ("XDG_DATA_HOME", folder.getChildFile ("data"));
        set ("XDG_CACHE_HOME", folder.getChildFile ("cache"));
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

private:
    static void set (const char* name, const juce::File& value) { ::setenv (name, value.getFullPathName().toRawUTF8(), 1); }

    juce::File folder;
};
} // namespace

int main (int argc, char* argv[])
{
    const TemporaryHome home;
    return torvane::tools::runToolMain (
        "torvane-snapshot", argc, argv,
        [] (const juce::StringArray& args)
        {
            const auto options = parse (args);
            if (options.settings)
                return writePng (torvane::snapshot::paintSettingsDialogue (options.standalone), options.out);
            if (options.gallery)
                return writePng (torvane::snapshot::paintGallery (torvane::snapshot::getGallerySections()), options.out);
            return writePng (torvane::snapshot::paintEditor (options.editor, options.layout ? &std::cout : nullptr), options.out);
        });
}
