// The dependency order of docs/Architecture.md, checked on the sources: an include may point to the
// same folder or down the order, never up; and nothing in the engine library reaches GUI code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct Folder
{
    std::string prefix; // relative to the source root, ending in '/'
    int rank;
    bool gui;
};

// Bottom to top. A folder not listed takes the rank of its nearest listed parent.
const std::vector<Folder> order {
    { "modules/KV_Shared_Lib/core/", 0, false },
    { "modules/KV_Shared_Lib/utils/", 1, false },
    { "modules/KV_Shared_Lib/dsp/", 2, false },
    { "modules/KV_Shared_Lib/CPT/", 3, false },
    { "modules/KV_Shared_Lib/parameters/", 4, false },
    { "modules/KV_Shared_Lib/midi/", 5, false },
    { "modules/KV_Shared_Lib/", 6, false },
    { "modules/KV_Shared_Lib/vorn/", 6, false },
    { "instrument/constants/", 10, false },
    { "instrument/utils/", 11, false },
    { "instrument/dsp/", 12, false },
    { "instrument/xmod/", 13, false },
    { "instrument/midi/", 14, false },
    { "instrument/parameters/", 15, false },
    { "instrument/engine/", 20, false },
    { "instrument/", 30, false },
    // The editor, bottom to top: the shared library's controls and patch views, the looks and helpers, the
    // controls, the browser views and panels, the editor, the stand-alone host.
    { "modules/KV_Shared_Lib/gui/", 40, true },
    { "modules/KV_Shared_Lib/vorn/views/", 41, true },
    { "instrument/gui/utils/", 42, true },
    { "instrument/gui/AlertManager.", 42, true },
    { "instrument/gui/helpers/", 43, true },
    { "instrument/gui/lookandfeel/", 43, true },
    { "instrument/gui/components/", 44, true },
    { "instrument/browser/", 45, true },
    { "instrument/gui/panels/", 46, true },
    { "instrument/PluginEditor.", 47, true },
    { "instrument/gui/", 48, true },
    { "modules/KV_Shared_Lib/standalone/", 49, true },
    { "instrument/StandaloneApp.", 50, true },
};

const Folder& folderOf (const std::string& path)
{
    const Folder* best = nullptr;

    for (const auto& folder : order)
        if (path.rfind (folder.prefix, 0) == 0 && (best == nullptr || folder.prefix.size() > best->prefix.size()))
            best = &folder;

    static const Folder unknown { "", -1, false };
    return best != nullptr ? *best : unknown;
}

fs::path sourceRoot()
{
    return TORVANE_SOURCE_DIR;
}

std::vector<std::string> sourcesUnder (const std::string& folder)
{
    std::vector<std::string> sources;

    for (const auto& entry : fs::recursive_directory_iterator (sourceRoot() / folder))
        if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
            sources.push_back (entry.path().lexically_relative (sourceRoot()).generic_string());

    return sources;
}

std::vector<std::string> includesOf (const std::string& source)
{
    static const std::regex includeLine (R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<std::string> includes;
    std::ifstream in (sourceRoot() / source);

    for (std::string line; std::getline (in, line);)
        if (std::smatch match; std::regex_search (line, match, includeLine))
            includes.push_back (match[1]);

    return includes;
}

// The project file an include names, as the compiler finds it: beside the includer, then from the two
// include roots. Framework and system headers give nothing.
std::optional<std::string> resolve (const std::string& source, const std::string& include)
{
    const auto beside = (fs::path (source).parent_path() / include).lexically_normal();

    for (const auto& candidate : { beside, fs::path ("instrument") / include, fs::path ("modules") / include })
        if (fs::is_regular_file (sourceRoot() / candidate))
            return candidate.lexically_normal().generic_string();

    return std::nullopt;
}

bool isGuiModule (const std::string& include)
{
    static const std::regex guiModule (R"(^(juce_gui_basics|juce_gui_extra|juce_opengl)/)");
    return std::regex_search (include, guiModule);
}

std::vector<std::string> allSources()
{
    auto sources = sourcesUnder ("instrument");
    const auto modules = sourcesUnder ("modules");
    sources.insert (sources.end(), modules.begin(), modules.end());
    return sources;
}
} // namespace

TEST (Architecture, EverySourceLiesInAFolderOfTheOrder)
{
    for (const auto& source : allSources())
        EXPECT_GE (folderOf (source).rank, 0) << source << ": add its folder to the order here and in docs/Architecture.md";
}

TEST (Architecture, NoIncludePointsUpTheOrder)
{
    int checked = 0;

    for (const auto& source : allSources())
    {
        const auto& from = folderOf (source);

        for (const auto& include : includesOf (source))
        {
            const auto target = resolve (source, include);
            if (! target)
                continue;

            ++checked;
            const auto& to = folderOf (*target);
            const bool sameFolder = fs::path (source).parent_path() == fs::path (*target).parent_path();

            EXPECT_TRUE (sameFolder || to.rank <= from.rank)
                << source << " includes " << *target << ", which lies above it (" << to.prefix << " over " << from.prefix
                << "); see docs/Architecture.md";
        }
    }

    // Guards against a path mistake that would make the check pass on nothing.
    EXPECT_GT (checked, 300);
}

TEST (Architecture, TheEngineLibraryReachesNoGuiCode)
{
    for (const auto& source : allSources())
    {
        if (folderOf (source).gui)
            continue;

        for (const auto& include : includesOf (source))
        {
            EXPECT_FALSE (isGuiModule (include)) << source << " includes the GUI module header " << include;

            if (const auto target = resolve (source, include))
            {
                EXPECT_FALSE (folderOf (*target).gui) << source << " includes the GUI file " << *target;
            }
        }
    }
}

TEST (Architecture, TheSharedLibraryIncludesNothingOfTheInstrument)
{
    // The shared library is given what it needs of the instrument (factories, folders) by its entry points.
    for (const auto& source : sourcesUnder ("modules"))
        for (const auto& include : includesOf (source))
        {
            if (const auto target = resolve (source, include))
            {
                EXPECT_NE (target->rfind ("instrument/", 0), 0u) << source << " includes the instrument's " << *target;
            }
        }
}
