#pragma once

#include "KV_VORN_FittedTextButton.h"
#include "KV_VORN_GUI_Base.h"
#include "KV_VORN_TransformablePopup.h"

#include <KV_Shared_Lib/utils/KV_ValueTreeListener.h>
#include <KV_Shared_Lib/vorn/KV_VORN_AuditionProcessor.h>

#include <functional>
#include <memory>

namespace kelvra::vorn
{
/** The audition note chooser: a slider dragged like a knob but drawn as a button showing its note, with a
    popup of every note by octave on a right click or a command-click (Ctrl on Linux). */
class DraggableButton : public GUI_Base, public juce::Slider
{
public:
    explicit DraggableButton (juce::Component* popupOwner);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::String getTextFromValue (double value) override;

    TransformablePopup popup;
    std::function<void (int)> onPopupResult;
    std::function<juce::String (double)> valueToText;
};

/** The "Save" button: reads "Quick Save" while the mouse moves over it with the command key (Ctrl on Linux) held. */
class AltButton : public FittedTextButton
{
public:
    AltButton();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** Read by the browser's save action: only mouse moves update it. */
    bool commandHeld = false;
};

/** The strip of buttons under the browser's library: one button set per browser mode and the audition
    controls. The buttons' actions are assigned by the browser; only the audition switch acts on its own. */
class BottomBar : public GUI_Base, public juce::Component
{
public:
    /** The audition switch, its caption and the note chooser. */
    class AuditionComponent : public GUI_Base, public juce::Component
    {
    public:
        explicit AuditionComponent (AuditionProcessor* auditionProcessor);

        void paint (juce::Graphics& g) override;
        void resized() override;
        void lookAndFeelApplied() override;

        /** The left half, where "Audition" is drawn, and its font: the browser font, smaller where the
            word would not fit on one line. */
        juce::Rectangle<int> getCaptionArea() const;
        juce::Font getCaptionFont();

        AuditionProcessor* processor;
        juce::ToggleButton auditionToggle;
        DraggableButton noteButton { this };

    private:
        void chooseNote (int itemId);
        void setAuditionNote (int note);
    };

    explicit BottomBar (AuditionProcessor* auditionProcessor);
    ~BottomBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    virtual void showLoadMenuBar();
    virtual void showSaveMenuBar();
    virtual void showAddColMenuBar();

    /** Follows "auditionModeActive" of the browser's per-instance state, applying its current value now. */
    void setPerInstanceState (std::shared_ptr<juce::ValueTree>& state);

    AuditionComponent auditionComponent;
    FittedTextButton prevButton { "Prev" };
    FittedTextButton nextButton { "Next" };
    FittedTextButton initPatchButton { "Init Patch" };
    FittedTextButton closeButton { "Close" };
    FittedTextButton randomButton { "Random" };
    FittedTextButton progChangeButton { "Prog Change" };
    AltButton saveButton;
    FittedTextButton clearBoxesButton { "Clear Boxes" };
    juce::Label addCollectionLabel;
    ValueTreeListener stateListener;
    std::shared_ptr<juce::ValueTree> perInstanceState;

private:
    void stateChanged (const juce::Identifier& property);
    void detachState();
    void showViews (bool load, bool save, bool addCollection);

    JUCE_DECLARE_NON_COPYABLE (BottomBar)
};
} // namespace kelvra::vorn
