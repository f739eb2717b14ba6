// Gallery sections of the alerts: real alerts of each kind, opened by an alert manager over an owner the size
// of the editor's content at half scale, so the sheet shows them as the user sees them.

#include "Gallery.h"

#include <KV_Shared_Lib/gui/KV_AlertManager.h>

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
                g.drawVerticalLine (x, 0.0f, (float) getHeight());
        }

    private:
        kelvra::gui::AlertManager manager;
    };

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
    };
}
} // namespace torvane::snapshot
