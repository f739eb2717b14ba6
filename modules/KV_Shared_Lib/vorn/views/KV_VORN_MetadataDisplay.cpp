/*
 * Shows the name, author, notes and tags of the patch selected in the library. A selected node
 * goes from nodeSelected to setDisplay, which fills the labels, lays them out and then checks the
 * hover state again. The layout needs the texts first, because each tag's width is measured from
 * its text, and the hover check needs the layout, because it compares the notes with their label's
 * width. Tag visibility depends on two shared values, notesExpanded and fittingTagCount, which
 * updateTagVisibility combines.
 */
#include "KV_VORN_MetadataDisplay.h"

#include "KV_VORN_LookAndFeel.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace ids = Identifiers;

namespace
{
    /** Pixels between neighbouring tag bars. */
    constexpr int tagGap = 10;
    /** Width of a tag with no text, or of any tag before the look and feel can measure it. */
    constexpr int emptyTagWidth = 10;

    int scaled (float fraction, int size)
    {
        return juce::roundToInt (fraction * static_cast<float> (size));
    }

    /** Category, the plain "types" and the numbered types and timbres, each without commas and trimmed. */
    juce::StringArray tagsOf (const juce::ValueTree& node)
    {
        // The category and the plain types are added even when empty, while a numbered key is
        // added only if the node has it. That gives 2 to 22 entries; setDisplay shows the first
        // maxTags of them.
        juce::StringArray tags;
        tags.add (node[ids::categoryID].toString());
        tags.add (node[ids::typesID].toString());
        for (const auto& base : { juce::String ("types"), juce::String ("timbres") })
            for (int i = 0; i <= 9; ++i)
                if (const juce::Identifier key (base + juce::String (i)); node.hasProperty (key))
                    tags.add (node[key].toString());

        // Commas go before trimming, so "Bass, " becomes "Bass" with no space left behind.
        for (auto& tag : tags)
            tag = tag.removeCharacters (",").trim();
        return tags;
    }
} // namespace

//======================================================================================================
InfoLabel::InfoLabel() = default;

float InfoLabel::getTextWidth()
{
    // The label's font stays at its unscaled height, so the scale is applied here: text 80 pixels
    // wide measures 120 at a scale of 1.5. Without a look and feel the scale counts as 1.
    const auto scale = browserLookAndFeel != nullptr ? browserLookAndFeel->scale : 1.0f;
    return getFont().getStringWidthFloat (getText()) * scale;
}

void InfoLabel::paint (juce::Graphics& g)
{
    // Drawn only by the browser's look and feel; before the browser hands it over, the label stays blank.
    if (browserLookAndFeel == nullptr)
        return;

    // An empty label gets a width of 0 rather than the bare padding.
    const auto width = getText().isNotEmpty() ? getTextWidth() + browserLookAndFeel->getMetadataDisplayLabelPadding() : 0.0f;
    browserLookAndFeel->drawInfoLabel (g, *this, width, fullText, barOnly);
}

void InfoLabel::mouseEnter (const juce::MouseEvent&)
{
    // The callback is tested as well as the flag, because calling an empty std::function throws.
    if (hoverCallbacksEnabled && onMouseEnter)
        onMouseEnter();
}

void InfoLabel::mouseExit (const juce::MouseEvent&)
{
    if (hoverCallbacksEnabled && onMouseExit)
        onMouseExit();
}

//======================================================================================================
UnderlinedLabel::UnderlinedLabel() = default;

void UnderlinedLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (findColour (juce::Label::textColourId));
    // The line is centred on the bottom edge, so the component's bounds clip its lower half. At a
    // height of 20 it is 4 pixels thick, of which 2 show.
    g.drawLine (0.0f, h, 0.8f * w, h, 0.2f * h);
}

//======================================================================================================
MetadataDisplay::MetadataDisplay (MDL_Manager* library) : mdl (library)
{
    nameCaption.setText ("Patch Name", juce::dontSendNotification);
    authorCaption.setText ("Patch Author", juce::dontSendNotification);
    notesCaption.setText ("Patch Notes", juce::dontSendNotification);
    tagsCaption.setText ("Patch Tags", juce::dontSendNotification);

    // The explicit element type is needed because the list mixes pointers to two label classes.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &nameCaption, &nameLabel, &authorCaption, &authorLabel, &notesCaption, &notesLabel, &tagsCaption })
        addAndMakeVisible (child);
    for (auto& tag : tagLabels)
        addAndMakeVisible (tag);

    // Hover is handled on the one-line label and not on the unfolded one, so the notes fold back
    // when the pointer leaves that line.
    notesLabel.onMouseEnter = [this] { onPatchNotesHover (true); };
    notesLabel.onMouseExit = [this] { onPatchNotesHover (false); };
    notesLabel.hoverCallbacksEnabled = true;

    // Lies over the tags while shown; the pointer must still reach the notes line beneath it.
    notesExpandedLabel.fullText = true;
    notesExpandedLabel.setJustificationType (juce::Justification::topLeft);
    notesExpandedLabel.setInterceptsMouseClicks (false, true);
    // Added after the tags, so it is drawn in front of them, and hidden until onPatchNotesHover
    // shows it.
    addChildComponent (notesExpandedLabel);

    // The manager keeps a pointer to this object, so the destructor must take it out again.
    if (mdl != nullptr)
        mdl->listeners.add (this);
}

MetadataDisplay::~MetadataDisplay()
{
    if (mdl != nullptr)
        mdl->listeners.remove (this);
}

void MetadataDisplay::setDisplay (juce::ValueTree node)
{
    // Clears every tag first, since the loop below writes only as many as the new patch has.
    clearDisplay();

    nameLabel.setText (node[ids::nameID].toString(), juce::dontSendNotification);
    authorLabel.setText (node[ids::authorID].toString(), juce::dontSendNotification);
    const auto notes = node[ids::notesID].toString();
    setPatchNotes (notes);
    notesExpandedLabel.setText (notes, juce::dontSendNotification);

    const auto tags = tagsOf (node);
    for (int i = 0; i < juce::jmin (tags.size(), maxTags); ++i)
        tagLabels[static_cast<size_t> (i)].setText (tags[i], juce::dontSendNotification);

    // Called directly because the tag widths change with the text while the component's own size
    // does not.
    resized();
    // The pointer may already rest on the notes line when the patch changes, and no new enter
    // event would come then.
    onPatchNotesHover (notesLabel.isMouseOver());
}

void MetadataDisplay::clearDisplay()
{
    for (auto* label : { &nameLabel, &authorLabel, &notesLabel })
        label->setText ({}, juce::dontSendNotification);
    for (auto& tag : tagLabels)
        tag.setText ({}, juce::dontSendNotification);
}

void MetadataDisplay::setPatchNotes (const juce::String& notes)
{
    // Notes reading "Warm pad" on one line and "Use the wheel" on the next show as "Warm pad"
    // here; the unfolded label holds both.
    const auto lines = juce::StringArray::fromLines (notes);
    notesLabel.setText (notes.isEmpty() ? juce::String() : lines[0], juce::dontSendNotification);
}

void MetadataDisplay::onPatchNotesHover (bool isHovering)
{
    if (browserLookAndFeel == nullptr)
        return;

    // Compares the text of notesLabel, the first line of the notes, with the room left of its
    // right border. Notes that fit stay folded. While they are unfolded, the label draws its bar
    // only and the tags with their caption give way to the full text.
    const auto availableWidth = static_cast<float> (notesLabel.getWidth() - notesLabel.getBorderSize().getRight());
    notesExpanded = isHovering && notesLabel.getTextWidth() > availableWidth;

    notesExpandedLabel.setVisible (notesExpanded);
    notesLabel.barOnly = notesExpanded;
    notesLabel.repaint();
    tagsCaption.setVisible (! notesExpanded);
    updateTagVisibility();
}

void MetadataDisplay::updateTagVisibility()
{
    for (int i = 0; i < maxTags; ++i)
        tagLabels[static_cast<size_t> (i)].setVisible (! notesExpanded && i < fittingTagCount);
}

void MetadataDisplay::nodeSelected (juce::ValueTree& node)
{
    // A node whose selected property is false or absent leaves the current display as it is.
    if (static_cast<bool> (node[ids::selectedID]))
        setDisplay (node);
}

void MetadataDisplay::nodeRemoved (juce::ValueTree&)
{
    clearDisplay();
}

void MetadataDisplay::lookAndFeelApplied()
{
    if (browserLookAndFeel == nullptr)
        return;

    for (auto* caption : { &nameCaption, &authorCaption, &notesCaption, &tagsCaption })
        caption->setFont (browserLookAndFeel->getOswaldFont());
    // The values keep the font at 100 %: their measured width is scaled once, by the font size of the
    // moment, however often the look and feel is applied.
    const auto valueFont = browserLookAndFeel->getRegularFont().withHeight (browserLookAndFeel->getListRowFontHeight());
    for (auto* label : { &nameLabel, &authorLabel, &notesLabel, &notesExpandedLabel })
        label->setFont (valueFont);
    for (auto& tag : tagLabels)
        tag.setFont (valueFont);
}

void MetadataDisplay::paint (juce::Graphics& g)
{
    // The fill reaches one pixel past each edge, so it covers the whole component. The browser
    // declares this view opaque, which obliges paint to fill all of it.
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
}

void MetadataDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto colW = scaled (0.3f, w);
    const auto capH = scaled (0.2f, h);
    const auto rowH = scaled (0.25f, h);
    const auto margin = scaled (0.025f, w);

    // The left column ends here and the notes begin at the same x. At 1000 by 100 the column runs
    // from 25 to 300, with the name at y 20 to 45 and the author at 70 to 95.
    const auto columnRight = juce::jmin (w, colW);
    const auto leftX = juce::jmin (columnRight, margin);
    juce::Rectangle<int> left (leftX, 0, columnRight - leftX, h);
    nameCaption.setBounds (left.removeFromTop (capH));
    nameLabel.setBounds (left.removeFromTop (rowH));
    left.removeFromTop (scaled (0.05f, h));
    authorCaption.setBounds (left.removeFromTop (capH));
    authorLabel.setBounds (left.removeFromTop (rowH));

    const auto x0 = columnRight;
    const auto rest = w - x0;
    // At a width of 1000 the rest is 700, which leaves 550 for the notes and 400 for their
    // caption.
    const auto notesWidth = rest - juce::jmin (rest, colW / 2);
    const auto captionWidth = notesWidth - juce::jmin (notesWidth, colW / 2);
    notesCaption.setBounds (x0, 0, captionWidth, juce::jmin (h, capH));
    notesLabel.setBounds (x0, capH, notesWidth, rowH);
    notesExpandedLabel.setBounds (x0, scaled (0.1f, h), notesWidth, scaled (0.95f, h));

    const auto c = juce::jmin (h, capH);
    const auto gap = juce::jmin (h - c, scaled (0.3f, h));
    tagsCaption.setBounds (x0, c + gap, captionWidth, juce::jmin (h - c - gap, capH));

    // A tag passing the right edge is hidden with every tag after it, so no tag is ever cut.
    const auto tagY = scaled (0.7f, h);
    auto x = colW;
    fittingTagCount = maxTags;
    for (int i = 0; i < maxTags; ++i)
    {
        auto& tag = tagLabels[static_cast<size_t> (i)];
        // The bounds hold text, padding and tagGap, while the bar is drawn without tagGap, which
        // leaves the space before the next tag.
        const auto tagWidth = tag.getText().isNotEmpty() && browserLookAndFeel != nullptr
            ? juce::roundToInt (tag.getTextWidth() + browserLookAndFeel->getMetadataDisplayLabelPadding()
                                + static_cast<float> (tagGap))
            : emptyTagWidth;
        // Only the first overflow sets the count. At w = 1000, tags 300, 300 and 150 wide start at
        // 300, 600 and 900; the third would end at 1050, so the count becomes 2. Later tags are
        // still placed but stay hidden.
        if (fittingTagCount == maxTags && x + tagWidth > w)
            fittingTagCount = i;
        tag.setBounds (x, tagY, tagWidth, rowH);
        x += tagWidth;
    }
    updateTagVisibility();
}
} // namespace kelvra::vorn
