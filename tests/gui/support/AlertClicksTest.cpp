/*
 * Stacks two alerts on one manager and clicks them away from the newest down, checking that a
 * click reaches the alert's handler and closes that alert alone.
 */
#include <gui/support/AlertClicks.h>

#include <gtest/gtest.h>

TEST (AlertClicks, ClicksTheNewestAlertsButtonByItsText)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::Component owner;
    owner.setSize (800, 600);
    kelvra::gui::AlertManager alerts (&owner);

    juce::StringArray answers;
    const auto record = [&] (kelvra::gui::AlertWithButtons*, juce::TextButton* button) { answers.add (button->getButtonText()); };
    alerts.createAndShowAlertWithButtons ("WARNING", "First?", record, { "Yes", "No" });
    alerts.createAndShowAlertWithButtons ("WARNING", "Second?", record, { "OK", "Cancel" });

    EXPECT_FALSE (torvane::test::clickAlertButton (alerts, "Yes")) << "only the newest alert answers";
    EXPECT_TRUE (torvane::test::clickAlertButton (alerts, "Cancel"));
    // "No" belongs to the first alert, which is the newest again once "Cancel" has closed the
    // second.
    EXPECT_TRUE (torvane::test::clickAlertButton (alerts, "No"));
    EXPECT_EQ (answers, juce::StringArray ("Cancel", "No"));
    EXPECT_EQ (alerts.getNumAlerts(), 0);
    EXPECT_FALSE (torvane::test::clickAlertButton (alerts, "OK"));
}
