/*
 * Stores settings as an XML properties file and checks that JUCE reads the same values from it,
 * that unreadable content is set aside and that a failed save loses nothing. A value goes into
 * memory first and marks the settings as needing a save; the file follows on save(),
 * saveIfNeeded() or destruction. The tests therefore control timing through scopes and then look
 * at the file itself.
 */
#include <support/ScopedFileSizeLimit.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_SettingsFile.h>

#include <gtest/gtest.h>

namespace
{
struct SettingsFileTest : ::testing::Test
{
    torvane::test::ScopedTestHome home;
    juce::File file = home.getFolder().getChildFile ("config/Torvane.settings");
    // The expected resting place of a refused file: same folder, with ".damaged" added to the full
    // name.
    juce::File aside = file.getSiblingFile ("Torvane.settings.damaged");
};
} // namespace

TEST_F (SettingsFileTest, ValuesComeBackAndXmlValuesAreStoredAsXmlAsJuceStoresThem)
{
    {
        kelvra::SettingsFile settings (file, 3000);
        settings.setValue ("windowX", 120);
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
        settings.setValue ("filterState", "AAECAw==");
        EXPECT_TRUE (settings.needsToBeSaved());
    } // saved when destroyed

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    // The value is itself XML text, so it must appear as a nested element under its entry and not
    // as escaped text in an attribute.
    EXPECT_NE (xml->getChildByAttribute ("name", "audioSetup")->getChildByName ("DEVICESETUP"), nullptr);

    // JUCE's own reader and ours read the same file the same way.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile juceSettings (file, options);
    const kelvra::SettingsFile settings (file, 3000);
    for (const auto* key : { "windowX", "audioSetup", "filterState" })
        EXPECT_EQ (settings.getValue (key), juceSettings.getValue (key)) << key;
    EXPECT_EQ (settings.getIntValue ("windowX"), 120);
}

TEST_F (SettingsFileTest, AHostileOrDamagedFileIsKeptBesideAndTheSettingsStartEmpty)
{
    const auto hostile = juce::File (TORVANE_SOURCE_DIR).getChildFile ("tests/modules/KV_Shared_Lib/utils/hostile/xml");
    for (const auto& fixture : hostile.findChildFiles (juce::File::findFiles, false))
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (fixture.copyFileTo (file));
        // Loading happens in the constructor: the file has already left its old place when the
        // checks below run.
        kelvra::SettingsFile settings (file, 3000);
        EXPECT_TRUE (settings.getAllProperties().getAllKeys().isEmpty()) << fixture.getFileName();
        EXPECT_FALSE (file.exists()) << fixture.getFileName();
        EXPECT_TRUE (aside.existsAsFile()) << fixture.getFileName();
    }

    // Well-formed XML of another root is no settings file either.
    ASSERT_TRUE (file.replaceWithText ("<patch/>"));
    const kelvra::SettingsFile settings (file, 3000);
    // If the loop has left a file at this path, the newer refused file takes its place.
    EXPECT_EQ (aside.loadFileAsString(), "<patch/>");
}

TEST_F (SettingsFileTest, ASaveOnAFullDiskFailsAndKeepsTheOldFile)
{
    kelvra::SettingsFile settings (file, 3000);
    settings.setValue ("windowX", 1);
    ASSERT_TRUE (settings.save());
    const auto before = file.loadFileAsString();

    // 20000 characters cannot fit under the 4096-byte limit set below, so the save must break off
    // part way.
    settings.setValue ("filterState", juce::String::repeatedString ("A", 20000));
    {
        const torvane::test::ScopedFileSizeLimit fullDisk (4096);
        EXPECT_FALSE (settings.save());
    }
    // The failed save leaves the flag set. That is what makes saveIfNeeded() try again once the
    // limit has ended with its block.
    EXPECT_TRUE (settings.needsToBeSaved());
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_TRUE (settings.saveIfNeeded());
    EXPECT_FALSE (settings.needsToBeSaved());
}
