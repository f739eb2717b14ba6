#include <gui/AlertManager.h>

#include <gtest/gtest.h>

TEST (EditorAlertManager, AlertsAndTheOverlayFollowTheOwnersSize)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component owner;
    AlertManager manager (&owner); // built, as in the editor, before its owner has a size
    owner.setSize (2600, 1223);

    manager.createAndShowAlertWithButtons ("First", "Message", {}, { "OK" });
    manager.createAndShowAlertWithButtons ("Second", "Message", {}, { "OK" });
    owner.setSize (1300, 612);

    for (int i = 0; i < manager.getNumAlerts(); ++i)
        EXPECT_EQ (manager.getAlert (i)->getBounds(), juce::Rectangle<int> (325, 199, 650, 214));

    // Nothing behind an open alert can be operated, whatever the window's scale.
    EXPECT_EQ (manager.getOverlay().getBounds(), owner.getLocalBounds());
    EXPECT_EQ (owner.getIndexOfChildComponent (&manager.getOverlay()), owner.getIndexOfChildComponent (manager.getAlert (0)) - 1);
    EXPECT_EQ (owner.getIndexOfChildComponent (manager.getAlert (1)), owner.getNumChildComponents() - 1);
}
