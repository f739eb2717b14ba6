// Gallery sections of the alerts and value tips: real alerts of each kind, opened by an alert manager over an
// owner the size of the editor's content at half scale, and value tips shown by a handler over a knob, so the
// sheet shows them as the user sees them.

#include "Gallery.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>
#include <gui/lookandfeel/Global.h>

#include <optional>

namespace torvane::snapshot
{
namespace
{
    constexpr int stageWidth = 1300;
    constexpr int stageHeight = 612;
    constexpr double sampleProgress = 0.45;
    // Long enough for the alert's timer to copy the task's progress and the bar to glide to it.
    constexpr int progressSettleMilliseconds = 900;

    /** An owner component with a manager that has one sample alert open over it. */
    class AlertStage : public juce::Component
    {
    public:
        explicit AlertStage (const juce::String& kind) : manager (this)
        {
            setSize (stageWidth, stageHeight);
            openSampleAlert (manager, kind);

            if (kind == "thread")
                juce::MessageManager::getInstance()->runDispatchLoopUntil (progressSettleMilliseconds);
        }

        void paint (juce::Graphics& g) override
        {
            // Stand-in for the editor behind the overlay.
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colour (0xff2b2b2b));
            for (int x = 0; x < getWidth(); x += 40)
                g.drawVerticalLine (x, 0.0f, static_cast<float> (getHeight()));
        }

    private:
        kelvra::gui::AlertManager manager;
    };

    /** A knob stand-in that offers its value-tree value as a tip. */
    class TipKnob : public juce::Component, public kelvra::gui::TooltipClient
    {
    public:
        TipKnob (juce::ValueTree settings, const juce::Identifier& property, std::function<juce::String (float)> format)
            : TooltipClient (this)
        {
            tipTree = settings;
            tipProperty = property;
            tipKey = property.toString();
            tipFormatter = std::move (format);
            setSize (knobSize, knobSize);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.drawEllipse (getLocalBounds().toFloat().reduced (2.0f), 3.0f);
        }

        static constexpr int knobSize = 60;
    };

    /** A root in the instrument's look with a knob whose value tip is open, optionally being typed into. */
    class TipStage : public juce::Component
    {
    public:
        TipStage (juce::var value, std::function<juce::String (float)> format, const juce::String& typing)
            : knob (settings, "value", std::move (format))
        {
            setLookAndFeel (&lookAndFeel);
            settings.setProperty ("value", value, nullptr);
            addAndMakeVisible (knob);
            knob.setTopLeftPosition (40, 30);
            handler.emplace (this, nullptr);
            handler->registerAllClients();
            setSize (tipStageWidth, tipStageHeight); // the tip's font follows the root's size
            handler->showTipForClient (&knob);

            if (typing.isNotEmpty())
            {
                auto& label = handler->getTip().getLabel();
                label.showEditor();
                if (auto* editor = label.getCurrentTextEditor())
                    editor->setText (typing, false);
            }
        }

        ~TipStage() override
        {
            handler.reset();
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1f1f1f)); }

    private:
        static constexpr int tipStageWidth = 320;
        static constexpr int tipStageHeight = 170;

        torvane::lookandfeel::Global lookAndFeel;
        juce::ValueTree settings { "gallery" };
        TipKnob knob;
        std::optional<kelvra::gui::TooltipHandler> handler;
    };

    std::unique_ptr<juce::Component> valueTips()
    {
        auto row = std::make_unique<GalleryRow>();
        const auto hertz = [] (float v) { return juce::String (v, 1) + "Hz"; };
        const auto decibels = [] (float v) { return juce::String (v, 1) + "dB"; };
        row->add (std::make_unique<TipStage> (440.0, hertz, juce::String()), "value");
        row->add (std::make_unique<TipStage> (-3.5, decibels, juce::String()), "negative value");
        row->add (std::make_unique<TipStage> (1000.0, hertz, "880 Hz"), "typing a value");
        return row;
    }

    std::unique_ptr<juce::Component> stages (std::initializer_list<std::pair<const char*, const char*>> kinds)
    {
        auto row = std::make_unique<GalleryRow>();
        for (const auto& [kind, caption] : kinds)
            row->add (std::make_unique<AlertStage> (kind), caption);
        return row;
    }
} // namespace

void openSampleAlert (kelvra::gui::AlertManager& manager, const juce::String& kind)
{
    if (kind == "textbox")
    {
        manager.createAndShowAlertWithTextbox ("Rename Collection", "Enter a new name for the collection.", {},
                                               { "OK", "Cancel" });
        if (auto* alert = dynamic_cast<kelvra::gui::AlertWithTextbox*> (manager.getAlert (manager.getNumAlerts() - 1)))
            alert->textEditor->setText ("Warm Pads");
    }
    else if (kind == "thread")
    {
        manager.createAndShowAlertWithThread ("Rescanning Patches",
                                              [] (kelvra::gui::AlertWithThread* alert)
                                              {
                                                  alert->setProgress (sampleProgress);
                                                  while (! alert->shouldExit())
                                                      juce::Thread::sleep (10);
                                              },
                                              {});
    }
    else
    {
        manager.createAndShowAlertWithButtons (
            "Delete Collection", "Delete the collection \"Warm Pads\"? Its patches stay on disk.", {}, { "Delete", "Cancel" });
    }
}

GallerySections getAlertSections()
{
    return {
        { "Alerts: buttons and text box",
          [] {
              return stages ({ { "buttons", "buttons" }, { "textbox", "text box" } });
          } },
        { "Alerts: task progress",
          [] {
              return stages ({ { "thread", "thread" } });
          } },
        { "Value tips", valueTips },
    };
}
} // namespace torvane::snapshot
