#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace kelvra
{
/** A settings file in the XML form of `juce::PropertiesFile` ("PROPERTIES" holding one "VALUE" per key),
    read through the bounded XML reader and written through the atomic writer: a damaged file is kept beside
    as "NAME.damaged" and the settings start from their defaults; a failed save leaves the previous file as
    it was and says so. Saved a while after the last change, and when destroyed. Message thread. */
class SettingsFile : public juce::PropertySet, private juce::Timer
{
public:
    SettingsFile (juce::File file, int millisecondsBeforeSaving);
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Writes every value now; false (the file as it was) when the file could not be written in full. */
    bool save();
    /** `save` when something changed since the last successful save; true when nothing needed saving. */
    bool saveIfNeeded();
    bool needsToBeSaved() const;

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    void load();

    juce::File file;
    int saveDelayMilliseconds;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
} // namespace kelvra
