/*
 * Loads the properties from XML once, at construction, and writes the whole set back after
 * changes. A change sets a flag and restarts the timer, so a burst of changes ends in one write.
 * The timer, the destructor and direct callers all end up in the same save, and only a successful
 * write clears the flag.
 */
#include "KV_SettingsFile.h"

#include "KV_AtomicFileWrite.h"
#include "KV_BoundedRead.h"

namespace kelvra
{
namespace
{
    // The names juce::PropertiesFile uses, so files of either reader stay interchangeable.
    const juce::String fileTag { "PROPERTIES" };
    const juce::String valueTag { "VALUE" };
    const juce::String nameAttribute { "name" };
    const juce::String valueAttribute { "val" };
} // namespace

SettingsFile::SettingsFile (juce::File fileToUse, int millisecondsBeforeSaving)
    : juce::PropertySet (false),
      file (std::move (fileToUse)),
      saveDelayMilliseconds (millisecondsBeforeSaving)
{
    load();
}

SettingsFile::~SettingsFile()
{
    // No tick may arrive during destruction; changes still waiting for one are written here
    // instead.
    stopTimer();
    saveIfNeeded();
}

void SettingsFile::load()
{
    bounded::ReadStatus status;
    const auto xml = bounded::readXmlFile (file, bounded::FileKind::settings, status);
    // No file yet is a normal start: the set stays empty and nothing is handled as a failure.
    if (status == bounded::ReadStatus::missing)
        return;

    bool damaged = xml == nullptr || ! xml->hasTagName (fileTag);
    juce::StringPairArray values;
    if (! damaged)
    {
        for (auto* element : xml->getChildWithTagNameIterator (valueTag))
        {
            const auto name = element->getStringAttribute (nameAttribute);
            if (name.isEmpty())
                continue;

            // A nested element wins over the "val" attribute. It is flattened to one line without
            // an XML header, the text form that save() parses back into an element.
            const auto value = element->getFirstChildElement() != nullptr
                ? element->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                : element->getStringAttribute (valueAttribute);
            values.set (name, value);
        }
    }

    if (damaged)
    {
        // Well-formed XML under another root tag was read with status ok, so it is turned into
        // damaged here; other failures keep their own status.
        bounded::handleFailedRead (file, bounded::FileKind::settings,
                                   status == bounded::ReadStatus::ok ? bounded::ReadStatus::damaged : status);
        return;
    }

    const juce::ScopedLock lock (getLock());
    // Filling the array directly bypasses propertyChanged(), so loading neither marks the settings
    // as changed nor starts the timer.
    getAllProperties().addArray (values);
}

bool SettingsFile::save()
{
    // This write covers whatever the pending tick was for. If it fails, no timer retries it: the
    // flag stays set for the next change, saveIfNeeded() or the destructor.
    stopTimer();

    juce::XmlElement document (fileTag);
    {
        // Held only while the values are copied into the document, so a thread reading a setting
        // does not wait for the disk.
        const juce::ScopedLock lock (getLock());
        const auto& properties = getAllProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            auto* element = document.createNewChildElement (valueTag);
            element->setAttribute (nameAttribute, properties.getAllKeys()[i]);

            // A value that is XML is stored as XML, as juce::PropertiesFile does; only the bounded parser
            // looks at values, which may hold anything a damaged file brought.
            if (auto child = bounded::parseXml (properties.getAllValues()[i]))
                element->addChildElement (child.release());
            else
                element->setAttribute (valueAttribute, properties.getAllValues()[i]);
        }
    }

    const auto written = writeFileAtomically (file,
                                              [&document] (juce::OutputStream& stream)
                                              {
                                                  document.writeTo (stream, {});
                                                  return true;
                                              });
    if (written)
        needsWriting = false;
    return written;
}

bool SettingsFile::saveIfNeeded()
{
    return ! needsWriting || save();
}

bool SettingsFile::needsToBeSaved() const
{
    return needsWriting;
}

void SettingsFile::propertyChanged()
{
    needsWriting = true;
    // Starting a running timer resets its countdown: with a delay of 2000, changes at 0 and 1500
    // ms give one save at about 3500 ms. A delay of zero or less saves on each change.
    if (saveDelayMilliseconds > 0)
        startTimer (saveDelayMilliseconds);
    else
        saveIfNeeded();
}

void SettingsFile::timerCallback()
{
    saveIfNeeded();
}
} // namespace kelvra
