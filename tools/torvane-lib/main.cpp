// torvane-lib: the instrument's patch library, layer library and collection files, headless, against the
// per-user files of the XDG folders.
//
//   torvane-lib rescan DIR...             rebuilds both libraries from the patch folders;
//                                         prints entries=<n> duplicates=<n> invalid=<n>
//   torvane-lib list                      one patch a line: name|collection|category|path, each field
//                                         escaped so no name breaks the line or its fields: "\\" for a
//                                         backslash, "\|" for "|", "\n", "\r", "\t", "\xHH" for any
//                                         other ASCII control character and "\uHHHH" for the C1 controls
//                                         and the Unicode line and paragraph separators
//   torvane-lib export COLLECTION FILE    writes the collection's patches as a collection file;
//                                         prints exported=<n> file=<FILE>
//   torvane-lib import FILE               writes a collection file's patches into the user patch folder;
//                                         prints result=<n> imported=<n> invalid=<n> duplicates=<n>
//
// Any failure exits with status 1 and a one-line message on stderr.

#include "../common/ToolMain.h"

#include <LibraryManager.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <juce_events/juce_events.h>

#include <iostream>
#include <stdexcept>

namespace
{
namespace ids = kelvra::vorn::Identifiers;
namespace paths = torvane::utils::paths;

struct ToolError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

const char* const usage = "usage: torvane-lib rescan DIR... | list | export COLLECTION FILE | import FILE";

juce::File argumentFile (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}

struct Library
{
    Library() { library.patchDirectories = &directories; }

    juce::Array<juce::File> directories;
    torvane::LibraryManager library { nullptr, paths::getPatchLibraryFile(), paths::getLayersMetadataLibraryFile() };
};

int rescan (const juce::StringArray& folders)
{
    if (folders.isEmpty())
        throw ToolError ("rescan needs at least one patch folder");

    Library state;
    for (const auto& name : folders)
    {
        const auto folder = argumentFile (name);
        if (! folder.isDirectory())
            throw ToolError ("not a folder: '" + folder.getFullPathName().toStdString() + "'");
        state.directories.add (folder);
    }

    juce::Array<juce::File> files;
    std::function<bool (juce::File)> noSkip;
    state.library.rescanFromPatchFiles (nullptr, files, noSkip);

    if (state.library.libraryWriteFailed || ! paths::getPatchLibraryFile().existsAsFile()
        || ! paths::getLayersMetadataLibraryFile().existsAsFile())
        throw ToolError ("cannot write the library files in '" + paths::getUserSettingsFolder().getFullPathName().toStdString()
                         + "'");

    std::cout << "entries=" << state.library.mdLib.getNumChildren() << " duplicates=" << state.library.duplicatePatchFiles.size()
              << " invalid=" << state.library.invalidPatchFiles.size() << std::endl;
    return 0;
}

/** A field of a `list` line: whatever it holds, it stays on its line and between its separators. */
juce::String escapeField (const juce::String& text)
{
    juce::String escaped;
    for (const auto c : text)
    {
        switch (c)
        {
            case '\\': escaped << "\\\\"; break;
            case '|': escaped << "\\|"; break;
            case '\n': escaped << "\\n"; break;
            case '\r': escaped << "\\r"; break;
            case '\t': escaped << "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    escaped << "\\x" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 2);
                else if ((c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029)
                    escaped << "\\u" << juce::String::toHexString (static_cast<int> (c)).paddedLeft ('0', 4);
                else
                    escaped += juce::String::charToString (c);
        }
    }
    return escaped;
}

int list()
{
    Library state;
    state.library.populateVTFromFile();

    for (const auto& entry : state.library.mdLib)
        std::cout << escapeField (entry[ids::nameID].toString()) << "|" << escapeField (entry[ids::collectionID].toString())
                  << "|" << escapeField (entry[ids::categoryID].toString()) << "|" << escapeField (entry[ids::pathID].toString())
                  << "\n";
    std::cout << std::flush;
    return 0;
}

int exportCollection (const juce::String& collection, const juce::String& fileName)
{
    Library state;
    state.library.populateVTFromFile();

    state.library.exportPaths.clear();
    for (const auto& entry : state.library.mdLib)
        if (entry[ids::collectionID].toString() == collection)
            state.library.exportPaths.add (entry[ids::pathID].toString());

    if (state.library.exportPaths.isEmpty())
        throw ToolError ("no patches in the collection '" + collection.toStdString() + "'");

    const auto file = argumentFile (fileName);
    if (! state.library.writeExportFile (file))
        throw ToolError ("cannot write '" + file.getFullPathName().toStdString() + "'");

    std::cout << "exported=" << state.library.exportPaths.size() << " file=" << file.getFullPathName() << std::endl;
    return 0;
}

juce::String describeImportResult (int result)
{
    using Flag = kelvra::vorn::MDL_Manager::ErrorFlag;
    switch (result)
    {
        case Flag::otherInstrument: return "the file belongs to a different instrument";
        case Flag::unreadableFile: return "the file is not a collection file";
        case Flag::noUserDirectory: return "the user patch folder is missing";
        case Flag::collectionExists: return "the library already holds a collection of that name";
        default: return "import failed";
    }
}

int importCollection (const juce::String& fileName)
{
    Library state;
    state.library.populateVTFromFile();

    const auto userFolder = paths::getUserPatchFolder();
    if (! userFolder.createDirectory())
        throw ToolError ("cannot create '" + userFolder.getFullPathName().toStdString() + "'");
    state.directories = { paths::getFactoryPatchFolder(), userFolder };

    int imported = 0, invalid = 0, duplicates = 0;
    const auto result = state.library.importCollectionFile (nullptr, argumentFile (fileName), imported, invalid, duplicates);

    if (result != kelvra::vorn::MDL_Manager::importDone)
        throw ToolError ("result=" + std::to_string (result) + ": " + describeImportResult (result).toStdString());

    if (state.library.importWriteFailures > 0)
        throw ToolError ("cannot write " + std::to_string (state.library.importWriteFailures) + " of the patches into '"
                         + userFolder.getFullPathName().toStdString() + "'");

    std::cout << "result=" << result << " imported=" << imported << " invalid=" << invalid << " duplicates=" << duplicates
              << std::endl;
    return 0;
}

int run (const juce::StringArray& args)
{
    const auto command = args[0];
    const auto rest = juce::StringArray (args.strings.begin() + juce::jmin (1, args.size()), juce::jmax (0, args.size() - 1));

    if (command == "rescan")
        return rescan (rest);
    if (command == "list" && rest.isEmpty())
        return list();
    if (command == "export" && rest.size() == 2)
        return exportCollection (rest[0], rest[1]);
    if (command == "import" && rest.size() == 1)
        return importCollection (rest[0]);

    throw ToolError (usage);
}
} // namespace

int main (int argc, char* argv[])
{
    return torvane::tools::runToolMain ("torvane-lib", argc, argv, run);
}
