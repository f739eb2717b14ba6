#pragma once

#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>
#include <KV_Shared_Lib/utils/KV_Timer.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kelvra::gui
{
/** Mix-in of a control that shows its value in the value tip. The control fills the fields: a parameter,
    or else a value-tree property (with an optional formatter) filed under `tipKey`. */
class TooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clientBeingDeleted (TooltipClient* client) = 0;
    };

    explicit TooltipClient (juce::Component* component);
    /** Tells the listeners before anything is released. */
    virtual ~TooltipClient();

    /** Where the tip goes, in the control's own coordinates: 40 pixels right of and below its centre. */
    virtual juce::Point<int> getTipPosition();
    /** The value as text (a parameter's text of at most 6 characters and its label), or empty. */
    virtual juce::String getTipContents();
    /** Applies a typed value to the parameter or the tree property. */
    virtual void sendUpdate (juce::String text);

    /** A client takes part only with a parameter or a valid tree. */
    bool hasTipSource() const { return tipParameter != nullptr || tipTree.isValid(); }
    /** The client's key in the handler's table: the parameter's ID, else `tipKey`. */
    juce::String getTipTableKey() const;

    void addTipListener (Listener* listener) { tipListeners.add (listener); }
    void removeTipListener (Listener* listener) { tipListeners.remove (listener); }

    juce::Component* tipComponent = nullptr;
    juce::RangedAudioParameter* tipParameter = nullptr;
    juce::Identifier tipProperty;
    juce::ValueTree tipTree;
    juce::String tipKey;
    std::function<juce::String (float)> tipFormatter;

private:
    juce::ListenerList<Listener> tipListeners;

    JUCE_DECLARE_NON_COPYABLE (TooltipClient)
};

/** Shows the value of the pressed, dragged or double-clicked client control in a bubble beside it, lets the
    user type a value into the bubble, and hides the bubble after the user's timeout. One per editor, on the
    editor's content panel. Message thread, except parameterChanged/update, which any thread may call: off the
    message thread they only queue the parameter's ID in a lock-free ring that the editor's refresh clock drains. */
class TooltipHandler : public juce::MouseListener,
                       private juce::Timer,
                       private juce::AudioProcessorValueTreeState::Listener,
                       public kelvra::vorn::PatchManager::Listener,
                       public juce::ValueTree::Listener,
                       public TooltipClient::Listener
{
public:
    /** User setting: index 0 to 4 of the timeout choices "1" to "5" seconds. */
    inline static const juce::Identifier& TimeoutLength = TooltipHandlerStateNodes::TimeoutLength;

    static constexpr int ringCapacity = 8192; // one slot stays free: 8191 queued IDs at most
    static constexpr int settleMilliseconds = 200;
    static constexpr int initialHideTimeoutMilliseconds = 2000;
    static constexpr int minimumTipWidth = 45;
    static constexpr int defaultTipHeight = 46;

    /** The bubble: a label the user can click to type a value. */
    class Tip : public juce::Component, public juce::ComponentListener
    {
    public:
        /** What the bubble's look and feel draws it with. */
        class LookAndFeelMethods
        {
        public:
            virtual void drawTooltipBackground (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize) = 0;
            virtual int getTipHeight() = 0;

        protected:
            ~LookAndFeelMethods() = default;
        };

        Tip();
        ~Tip() override;

        void lookAndFeelChanged() override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        /** The root's size changed: the font follows the tip height. */
        void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

        void setFontHeight (int height);
        /** The look and feel's tip height, or defaultTipHeight when it lacks the interface. */
        int getTipHeight();

        juce::Label& getLabel() noexcept { return label; }

    private:
        /** Types in the tip's own colours, where the value stood: the plain label's editor takes the
            editor-wide text colours (black when selected) and starts at the left edge, under the rim. */
        class ValueLabel : public juce::Label
        {
        public:
            /** The editor covers the area the value is drawn in, inside the label's border. */
            void resized() override;

        protected:
            juce::TextEditor* createEditorComponent() override;
        };

        ValueLabel label;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tip)
    };

    TooltipHandler (juce::Component* root, juce::AudioProcessorValueTreeState* parameterState);
    ~TooltipHandler() override;

    /** Files every client under the root that has a parameter or a valid tree. */
    void registerAllClients();
    /** Stops listening to the parameters. */
    void removeListeners();
    /** Forgets a client (its table entry stays); the bubble is left as it is. */
    void deregisterClient (TooltipClient* client);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    virtual void showTipForClient (TooltipClient* client);
    virtual void hideTip();

    /** Refreshes the bubble for a changed parameter; off the message thread only queues the ID. Any thread. */
    void update (juce::String parameterID);

    void prePatchChange (kelvra::vorn::PatchManager*) override;
    void patchChanged (kelvra::vorn::PatchManager*) override;
    void clientBeingDeleted (TooltipClient* client) override;

    void setHideTimeout (int milliseconds) noexcept { hideTimeoutMilliseconds = milliseconds; }
    int getHideTimeout() const noexcept { return hideTimeoutMilliseconds; }
    /** The hide timeout for a "TimeoutLength" value: its index read as an integer, plus one, in seconds. */
    static int hideTimeoutForSetting (const juce::var& timeoutLength);

    Tip& getTip() noexcept { return tip; }
    TooltipClient* getCurrentClient() const noexcept { return currentClient.load(); }
    /** The number of parameter IDs waiting in the ring. */
    int getNumQueuedUpdates() const noexcept { return ring.getNumReady(); }

private:
    void timerCallback() override;
    void startHideTimer();
    void onTextEntered();
    bool settle();
    bool drain();
    TooltipClient* findClient (juce::Component* component) const;
    bool isOnTip (juce::Component* component) const;

    juce::Component* root = nullptr;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;
    std::atomic<TooltipClient*> currentClient { nullptr };
    std::map<juce::String, std::vector<TooltipClient*>> clientTable;
    Tip tip;
    kelvra::Timer settleTimer;
    /** Drains the ring on each tick of the refresh clock. */
    struct Drain final : RefreshClock::Client
    {
        explicit Drain (TooltipHandler& handlerToUse) : handler (handlerToUse) {}
        void refresh() override { handler.drain(); }
        TooltipHandler& handler;
    };
    Drain drainClient { *this };
    RefreshClockRegistration drainRegistration { drainClient };
    juce::AbstractFifo ring { ringCapacity };
    std::unique_ptr<juce::String[]> ringIDs;
    std::atomic<bool> mouseIsDown { false };
    std::atomic<bool> settling { false };
    std::atomic<bool> patchLoading { false };
    int hideTimeoutMilliseconds = initialHideTimeoutMilliseconds;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipHandler)
};
} // namespace kelvra::gui
