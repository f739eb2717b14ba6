#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>
#include <string>

namespace torvane::test
{
/** A fresh folder for one test, with HOME and every per-user XDG base folder pointed into it, whatever the
    environment the tests run in sets, so nothing a test does lands in the real user's folders or depends on
    them. Restores the environment and deletes the folder afterwards. */
class ScopedTestHome
{
public:
    ScopedTestHome()
    {
        const auto* base = std::getenv ("TORVANE_TEST_TMP");
        const auto parent = base != nullptr && juce::File::isAbsolutePath (base)
            ? juce::File (base)
            : juce::File::getSpecialLocation (juce::File::tempDirectory);
        folder = parent.getNonexistentChildFile (
            "home-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false);
        folder.createDirectory();

        setVariable ("HOME", folder);
        setVariable ("XDG_CONFIG_HOME", folder.getChildFile ("config"));
        setVariable ("XDG_DATA_HOME", folder.getChildFile ("data"));
        setVariable ("XDG_CACHE_HOME", folder.getChildFile ("cache"));
        setVariable ("XDG_STATE_HOME", folder.getChildFile ("state"));
    }

    ~ScopedTestHome()
    {
        for (const auto& [name, value] : saved)
        {
            if (value.has_value)
                ::setenv (name.c_str(), value.text.c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

    void setVariable (const std::string& name, const juce::File& value)
    {
        setVariable (name, value.getFullPathName().toStdString());
    }

    void setVariable (const std::string& name, const std::string& value)
    {
        remember (name);
        ::setenv (name.c_str(), value.c_str(), 1);
    }

    void unsetVariable (const std::string& name)
    {
        remember (name);
        ::unsetenv (name.c_str());
    }

private:
    struct SavedValue
    {
        bool has_value = false;
        std::string text;
    };

    void remember (const std::string& name)
    {
        if (saved.count (name) != 0)
            return;
        const auto* value = std::getenv (name.c_str());
        saved[name] = value != nullptr ? SavedValue { true, value } : SavedValue {};
    }

    juce::File folder;
    std::map<std::string, SavedValue> saved;
};
} // namespace torvane::test
