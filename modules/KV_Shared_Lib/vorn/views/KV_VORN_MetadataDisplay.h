#pragma once

#include "KV_VORN_GUI_Base.h"

#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <array>
#include <functional>

namespace kelvra::vorn
{
/** A metadata value drawn by the browser look and feel as a dark bar behind its text. */
class InfoLabel : public GUI_Base, public juce::Label
{
public:
    InfoLabel();

    /** The text's width in the label's own font, scaled by the browser font size. */
    float getTextWidth();

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    bool hoverCallbacksEnabled = false;
    /** Fit the whole text on several lines instead of one shortened line. */
    bool fullText = false;
    /** Draw the bar without the text. */
    bool barOnly = false;
};

/** A caption with a short line under its left part. */
class UnderlinedLabel : public juce::Label
{
public:
    UnderlinedLabel();

    void paint (juce::Graphics& g) override;
};

/** The read-only top band of a browser: name, author, notes and tags of the selected patch. Follows the
    library's selections and empties on any removal; long notes unfold over the tags while hovered. */
class MetadataDisplay : public GUI_Base, public juce::Component, public MDL_Manager::Listener
{
public:
    static constexpr int maxTags = 20;

    explicit MetadataDisplay (MDL_Manager* library);
    ~MetadataDisplay() override;

    /** Shows a library "Patch" node. */
    void setDisplay (juce::ValueTree node);
    void clearDisplay();
    /** Shows the first line of the notes, or nothing when there is none. */
    void setPatchNotes (const juce::String& notes);
    void onPatchNotesHover (bool isHovering);

    void nodeSelected (juce::ValueTree& node) override;
    void nodeRemoved (juce::ValueTree& node) override;

    void lookAndFeelApplied() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    MDL_Manager* mdl = nullptr;
    UnderlinedLabel nameCaption;
    InfoLabel nameLabel;
    UnderlinedLabel authorCaption;
    InfoLabel authorLabel;
    UnderlinedLabel notesCaption;
    InfoLabel notesLabel;
    InfoLabel notesExpandedLabel;
    UnderlinedLabel tagsCaption;
    std::array<InfoLabel, maxTags> tagLabels;

private:
    void updateTagVisibility();

    bool notesExpanded = false;
    /** Tags from this index on did not fit the width at the last layout. */
    int fittingTagCount = maxTags;
};
} // namespace kelvra::vorn
