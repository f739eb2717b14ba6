/*
 * Runs the snapshot tool once per page of a hand-written table and compares the positions it
 * prints with the table's figures. The table text is parsed into pages, each holding its tool
 * options, frame origins and expected rows; the tool's printed layout is parsed into a
 * name-to-rectangles multimap by the same tail-first split. The test then moves each row by its
 * frame's origin and looks for an exact match under the row's name. Nothing is kept between pages,
 * so each is judged on its own run. Without TORVANE_SNAPSHOT_PATH there is no tool to run, and the
 * test isn't built.
 */
#include <juce_graphics/juce_graphics.h>
#include <support/RunTool.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <map>

#ifdef TORVANE_SNAPSHOT_PATH

namespace
{
/* Where every control of every panel and page stands, written out from the face's own design figures, not
   from the table the panels read. Each page is drawn as the user opens it (the snapshot's options), then each
   row is looked up in the snapshot's layout listing by its component's name.

   `page NAME OPTIONS...` starts a page; `frame NAME X Y` gives the canvas point a frame's rows count from (the
   main panel's or a section's own origin on that page); a row is `FRAME NAME X Y W H`, the name running up to
   the last four numbers; a row may end in `# why` where the face stands apart from its design figure on
   purpose. Sizes are the controls' own (their artwork's). A name listed more than once (the three poly-mode
   switches share one) is matched by any of its components. */
constexpr const char* placements = R"(
page normal --view normal
frame main 0 72
main L1PolyModVolume 34 52 120 120
main L1PolyModOsc2Amount 163 52 120 120
main L1PolyModFreq1 301 90 52 60
main L1PolyModPulseWidth1 365 90 52 60
main L1PolyModFilter 430 90 52 60
main L1LfoSync 203 218 56 24
main lfoSampleAndHoldVisible 357 221 92 26
main L1LfoInitialAmount 35 246 120 120
main L1LfoFrequency 164 246 120 120
main L1LfoSawtooth 302 283 52 60
main L1LfoTriangle 367 283 52 60
main L1LfoSquare 431 283 52 60
main L1WheelModSourceMix 37 440 120 120
main L1WheelModFreq1 173 476 52 60
main L1WheelModFreq2 237 476 52 60
main L1WheelModPulseWidth1 303 476 52 60
main L1WheelModPulseWidth2 368 476 52 60
main L1WheelModFilter 432 476 52 60
main L1Osc1Freq 538 52 120 120
main L1Osc1Sawtooth 676 90 52 60
main L1Osc1Square 741 90 52 60
main L1Osc1PulseWidth 797 52 120 120
main L1Osc1Sync 935 90 52 60
main L1Osc2Freq 539 246 120 120
main L1Osc2Fine 668 246 120 120
main L1Osc2Sawtooth 806 283 52 60
main L1Osc2Triangle 870 283 52 60
main L1Osc2Square 935 283 52 60
main L1Osc2PulseWidth 991 246 120 120
main L1Osc2LowFreq 1129 283 52 60
main L1Osc2KeyboardTracking 1193 283 52 60
main L1MixerOsc1Level 1023 52 120 120
main L1MixerOsc2Level 1152 52 120 120
main L1MixerNoiseLevel 1282 52 120 120
main L1ControlsVintage 1282 246 120 120
main L1FilterRev 1452 90 52 60
main L1FilterCutoff 1508 52 120 120
main L1FilterResonance 1637 52 120 120
main L1FilterEnvAmount 1767 52 120 120
main L1FilterKeyboard 1897 52 120 120
main FilterQComp 1650 193 96 26
main L1FilterAttack 1473 246 120 120
main L1FilterDecay 1602 246 120 120
main L1FilterSustain 1731 246 120 120
main L1FilterRelease 1860 246 120 120
main L1VDAmFilterCutoff 2046 52 120 120
main L1VelocityDestination 2181 90 118 24
main L1ADAFilterCutoff 2304 52 120 120
main L1AftertouchTimbreDestination 2440 90 118 24
main L1AmplifierAttack 2044 246 120 120
main L1AmplifierDecay 2174 246 120 120
main L1AmplifierSustain 2303 246 120 120
main L1AmplifierRelease 2432 246 120 120
main L1ControlsGlide 540 440 120 120
main L1ControlsPortaGliss 677 476 52 60
main L1ControlsPoly 823 483 64 46
main L1ControlsPolyMode 936 476 52 60
main L1ControlsPolyMode 1010 476 52 60
main L1ControlsPolyMode 1084 476 52 60
main L1ControlsUnison 1193 476 52 60
main L1ControlsDetune 1249 440 120 120
main GlobalRel 2258 476 52 60
main GlobalHold 2348 476 52 60
main MasterVolume 2430 440 120 120
main keyboardSideTab 40 718 92 30
main keyboardSideTab 140 718 84 30
main keyboardSideTab 228 718 90 30
main L1PitchBendLower 184 769 64 40
main L1PitchBendUpper 274 769 64 40
main pitchBendLock 253 781 20 22
main L1OctaveTranspose 180 873 150 30
main L1PanMode 189 982 52 60
main L1PanSpread 239 951 120 120
main PitchBend 30 781 56 300 # design x 2: the wheels page counts from the side panel's left edge, 28 points in
main ModWheel 115 781 56 300 # design x 87, as the pitch wheel
frame layers 1432 486
layers SelectedLayer 30 42 52 52
layers layer_display 92 42 232 52
layers soloedLayer 334 42 48 26
layers LayersPanA 396 37 62 62
layers L1LayerVolume 468 37 62 62
layers SelectedLayer 30 104 52 52
layers layer_display 92 104 232 52
layers copy 334 104 48 26
layers LayersPanB 396 99 62 62
layers L2LayerVolume 468 99 62 62
layers edit_both 87 164 44 20
layers LayerMode 545 62 52 60
layers LayerMode 610 62 52 60
layers LayerMode 674 62 52 60

page release-velocity-and-timbre --view normal --setting enableMpe=1 --setting velocityTab=1 --setting aftertouchTab=1
frame main 0 72
main velocityTab 2160 58 68 26
main velocityTab 2233 58 68 26
main aftertouchTab 2414 58 68 26
main aftertouchTab 2487 58 68 26
main L1RDAFilterCutoff 2046 52 120 120
main L1ReleaseVelocityDestination 2181 90 118 24
main L1ADAFilterCutoff 2304 52 120 120
main L1AftertouchTimbreDestination 2440 90 118 24

page pressure --view normal --setting enableMpe=1 --setting aftertouchTab=2
frame main 0 72
main L1VDAmFilterCutoff 2046 52 120 120
main L1VelocityDestination 2181 90 118 24
main L1PDAFilterCutoff 2304 52 120 120
main L1PressureDestination 2440 90 118 24
main L1PressureRise 2446 114 40 40
main L1PressureFall 2501 114 40 40

page layer-b-pressure --view normal --layer B --setting enableMpe=1 --setting aftertouchTab=2
frame main 0 72
main L2PDAFilterCutoff 2304 52 120 120
main L2PressureDestination 2440 90 118 24
main L2PressureRise 2446 114 40 40
main L2PressureFall 2501 114 40 40

page sample-and-hold --view normal --setting lfoSampleAndHoldVisible=1
frame main 0 72
main L1LfoSh 306 282 52 60
main L1LfoShRate 370 246 120 120

page arpeggiator --view normal --setting keyboardSideTab=1
frame main 0 72
main L1ArpEnable 74 815 56 26 # design x 86: centred on the page's card under the title
main L1ArpRate 112 864 50 20
main L1ArpOctave 112 898 50 20
main L1ArpGateLength 112 932 50 20
main L1ArpSwing 112 966 50 20
main L1ArpMode 92 1000 70 20 # box 112: the 70-wide mode box ends at the column's right edge, on the card, like the others
main L1ArpPattern 112 1034 50 20
main L1ArpChance 112 1068 50 20

page chords --view normal --setting keyboardSideTab=2
frame main 0 72
main L1ChordsEnable 74 815 56 26 # design x 86, as the arpeggiator's
main L1ChordsMode 112 864 50 20
main L1ChordsStrum 112 896 50 20
main dec_button 44 928 20 20
main L1ChordsPosition 64 928 74 20
main inc_button 138 928 20 20

page extended --view extended
frame xmod 16 78
xmod XmodTitle 130 12 80 36
xmod XmoddedParameter 210 12 542 36
xmod copy 752 12 100 34
xmod paste 864 12 100 34
xmod clear 976 12 100 34
xmod XLFO 16 16 110 30
xmod L1Osc1FreqXlfoRtrg 30 56 38 26
xmod L1Osc1FreqXlfoSync 70 56 38 26
xmod L1Osc1FreqXlfoAmnt 35 90 66 58 # design y 94 (4 inside the wrapper at 90): a knob without artwork keeps its top at the design point, as an uncaptioned knob does, and the margin goes between it and its caption
xmod L1Osc1FreqXlfoRate 35 168 66 58 # design y 172, as AMOUNT
xmod L1Osc1FreqXlfoShp 120 56 192 192
xmod Xlfo Shape Left 122 141 20 22
xmod Xlfo Shape Right 290 141 20 22
xmod L1Osc1FreqXlfoInt 396 56 84 20 # design 392: the text dropdowns are widened by 8 like the value boxes below, so they line up with them 4 further right
xmod L1Osc1FreqXlfoSh 396 104 84 20
xmod L1Osc1FreqXlfoNoi 396 152 84 20
xmod L1Osc1FreqXlfoPhs 396 200 84 20
xmod L1Osc1FreqXlfoPhsLck 396 228 84 20 # as FADE IN
frame xadsr 516 78
xadsr XADSR 594 16 110 30
xadsr L1Osc1FreqXadsrLoop 22 56 38 26
xadsr L1Osc1FreqXadsrSync 64 56 38 26
xadsr L1Osc1FreqXadsrAmnt 28 90 66 58 # design 28 94 (its wrapper at 24 90, made 8 wider): 4 high, as the X-LFO's AMOUNT
xadsr L1Osc1FreqXadsrVel 28 168 66 58 # as AMOUNT
xadsr L1Osc1FreqXadsrDel 612 56 84 20 # design 616: the column's dropdowns are widened by 8 as FADE IN, so the column is 8 wider and starts 8 further left, the box 4 further right in it
xadsr L1Osc1FreqXadsrAtt 612 84 84 20 # as DELAY
xadsr L1Osc1FreqXadsrAttCrv 612 104 84 20 # design 620: the column starts 8 further left, as DELAY's
xadsr L1Osc1FreqXadsrDec 612 132 84 20 # as DELAY
xadsr L1Osc1FreqXadsrDecCrv 612 152 84 20 # design 620, as the attack CURVE
xadsr L1Osc1FreqXadsrSus 612 180 84 20 # design 620, as the attack CURVE
xadsr L1Osc1FreqXadsrRel 612 208 84 20 # as DELAY
xadsr L1Osc1FreqXadsrRelCrv 612 228 84 20 # design 620, as the attack CURVE
frame slot1 1240 78
slot1 FxSlot1EnableA 7 12 34 26
slot1 FxSlot1EnableB 43 12 34 26
slot1 FxSlot1FxSelector 79 12 28 26
slot1 FxSlot1 107 14 122 26
slot1 lockFx1 229 12 28 26
slot1 ChorusDpth 39 64 66 58
slot1 ChorusMode 159 64 84 30
slot1 ChorusRate 39 160 66 58
slot1 ChorusMix 159 160 66 58
frame slot2 1504 78
slot2 FxSlot2EnableA 7 12 34 26
slot2 FxSlot2EnableB 43 12 34 26
slot2 FxSlot2FxSelector 79 12 28 26
slot2 FxSlot2 107 14 122 26
slot2 lockFx2 229 12 28 26
frame delay 1768 78
delay FxDelayEnableA 7 12 34 26
delay FxDelayEnableB 43 12 34 26
delay lockFx3 373 12 28 26
delay DelayTimeL 20 64 74 82
delay DelayTimeL 24 64 66 58
delay DelayTimeR 118 64 74 82
delay DelayTimeR 122 64 66 58
delay DelayModFreq 220 64 66 58
delay DelayModDpth 318 64 66 58
delay DelayHp 122 160 66 58
delay DelayFb 220 160 66 58
delay DelayLevel 318 160 66 58
delay DelaySync 38 168 38 26
delay DelayXfeed 38 208 50 26
delay DelayLink 88 66 30 24
frame reverb 2176 78
reverb FxReverbEnableA 7 12 34 26
reverb FxReverbEnableB 43 12 34 26
reverb lockFx4 373 12 28 26
reverb ReverbPredelay 24 64 66 58
reverb ReverbSize 122 64 66 58
reverb ReverbModFreq 220 64 66 58
reverb ReverbModDpth 318 64 66 58
reverb ReverbDecay 122 160 66 58
reverb ReverbFilter 220 160 66 58
reverb ReverbLevel 318 160 66 58

page slot-2-chorus --view extended --set FxSlot1=0 --set FxSlot2=1
frame slot2 1504 78
slot2 ChorusDpth 39 64 66 58
slot2 ChorusMode 159 64 84 30
slot2 ChorusRate 39 160 66 58
slot2 ChorusMix 159 160 66 58

page phaser --view extended --set FxSlot1=2
frame slot1 1240 78
slot1 PhaserDepth 19 64 66 58
slot1 PhaserRate 99 64 66 58
slot1 PhaserPoles 179 64 66 30
slot1 PhaserCentre 19 160 66 58
slot1 PhaserRes 99 160 66 58
slot1 PhaserMix 179 160 66 58
slot1 PhaserSync 153 146 38 26

page distortion --view extended --set FxSlot1=3
frame slot1 1240 78
slot1 DistDrive 39 64 66 58
slot1 DistType 159 64 84 30
slot1 DistTone 39 160 66 58
slot1 DistMix 159 160 66 58

page filter --view extended --set FxSlot1=4
frame slot1 1240 78
slot1 FilterFxCutoff 39 64 66 58
slot1 FilterFxMode 159 64 84 30
slot1 FilterFxResonance 39 160 66 58
slot1 FilterFxKeyTrack 159 160 66 58

page tremolo --view extended --set FxSlot1=5
frame slot1 1240 78
slot1 TremoloDepth 39 64 66 58
slot1 TremoloWaveform 159 64 84 30
slot1 TremoloRate 39 160 66 58
slot1 TremoloPhase 159 160 66 58
slot1 TremoloSync 112 134 38 26

page compressor --view extended --set FxSlot1=6
frame slot1 1240 78
slot1 CompressorAttack 19 64 66 58
slot1 CompressorRelease 99 64 66 58
slot1 CompressorRatio 179 64 66 58
slot1 CompressorThreshold 19 160 66 58
slot1 CompressorGain 99 160 66 58
slot1 CompressorMix 179 160 66 58
)";

// One expected control. The frame is kept as a name rather than resolved while reading, so a bad
// one can be reported by the test together with its page.
struct Row
{
    juce::String frame, name, why;
    // Relative to the frame's origin, not the canvas; the two are added only at comparison time,
    // so a frame line may also stand below the rows that use it.
    juce::Rectangle<int> bounds;
};

// One run of the tool: the options that bring the face into a given state, and the rows that must
// hold in that state.
struct Page
{
    juce::String name;
    juce::StringArray options;
    // Origins belong to their page and aren't inherited, so a page has to declare each frame its
    // rows name, even one used before: slot2 is declared again for slot-2-chorus. Declaring a name
    // twice on one page keeps the later origin.
    std::map<juce::String, juce::Point<int>> frames;
    std::vector<Row> rows;
};

/** The last four tokens are numbers; what comes before them (after `skip` tokens) is the name. */
std::pair<juce::String, juce::Rectangle<int>> splitNameAndBounds (juce::StringArray tokens, int skip)
{
    // Counting from the end lets a name contain spaces. "xmod Xlfo Shape Left 122 141 20 22" has 8
    // tokens, so the numbers are tokens 4 to 7 and, with skip 1, the name is tokens 1 to 3.
    // Callers must pass at least skip + 5 tokens for there to be a name as well as the numbers.
    const auto n = tokens.size();
    // getIntValue doesn't fail on text that isn't a number but yields 0, so a mistyped figure
    // shows up as a wrong position rather than as a parse error.
    const juce::Rectangle<int> bounds (tokens[n - 4].getIntValue(), tokens[n - 3].getIntValue(), tokens[n - 2].getIntValue(),
                                       tokens[n - 1].getIntValue());
    // The tail goes first because n was taken from the full array; removing the skipped tokens
    // before it would shift the numbers and n - 4 would point too far right. The array is a
    // by-value copy, so the caller's tokens stay whole.
    tokens.removeRange (n - 4, 4);
    tokens.removeRange (0, skip);
    return { tokens.joinIntoString (" "), bounds };
}

// Turns the table text into pages in the order written. The first line with data must be a page
// line, since frames and rows are attached to the last page begun. A line whose first word is
// neither "page" nor "frame" is taken as a row with that word as its frame.
std::vector<Page> readPlacements()
{
    std::vector<Page> pages;
    for (const auto& line : juce::StringArray::fromLines (placements))
    {
        // Trimming matters for rows with a remark: the space before the # would otherwise become
        // an empty last token, and "30 781 56 300 " would be read as 781, 56, 300, 0. A line
        // without # is kept whole. No control name may contain a #, as it would be cut there.
        const auto data = line.upToFirstOccurrenceOf ("#", false, false).trim();
        // Skips the blank lines between pages and the empty one right after the raw string's
        // opening.
        if (data.isEmpty())
            continue;
        // Each single space separates, so two in a row make an empty token; between the numbers
        // that would shift the figures.
        const auto tokens = juce::StringArray::fromTokens (data, " ", {});
        if (tokens[0] == "page")
        {
            pages.push_back ({ tokens[1], {}, {}, {} });
            // Everything after the page's name goes to the tool as separate arguments. The
            // pressure page gives six: --view, normal, --setting, enableMpe=1, --setting,
            // aftertouchTab=2. An option value therefore can't contain a space.
            pages.back().options.addArray (tokens, 2);
        }
        else if (tokens[0] == "frame")
            pages.back().frames[tokens[1]] = { tokens[2].getIntValue(), tokens[3].getIntValue() };
        else
        {
            // Skips one token, the frame's name, which is stored separately from the control's.
            auto [name, bounds] = splitNameAndBounds (tokens, 1);
            pages.back().rows.push_back ({ tokens[0], name, line.fromFirstOccurrenceOf ("#", false, false).trim(), bounds });
        }
    }
    return pages;
}

/** Every shown named component of the page: name to its places on the canvas. */
std::multimap<juce::String, juce::Rectangle<int>> drawnPlaces (const juce::StringArray& options)
{
    // Declared before the run and alive until the function returns, because the picture is written
    // into its folder while the tool works.
    torvane::test::ScopedTestHome home;
    auto args = options;
    // The picture itself isn't looked at here; only the printed listing is used.
    args.addArray ({ "--layout", "--out", home.getFolder().getChildFile ("face.png").getFullPathName() });
    const auto result = torvane::test::runTool (TORVANE_SNAPSHOT_PATH, args);
    // An EXPECT, since the fatal ASSERT forms can't be used in a function that returns a value.
    // After a failed run the parsing goes on with whatever was printed, so the page's rows may
    // then fail as well; the tool's output in this message is the one to read first.
    EXPECT_EQ (result.exitCode, 0) << result.output;

    // A multimap, because several components may share a name: DelayTimeL is expected both at 74
    // by 82 and at 66 by 58, and a plain map would keep just one of them.
    std::multimap<juce::String, juce::Rectangle<int>> places;
    for (const auto& line : juce::StringArray::fromLines (result.output.trim()))
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", {});
        // A place needs five tokens or more, a name of at least one word and four numbers. The two
        // prefixes drop lines of the tool's own that could be long enough to pass for one. Any
        // further kind of long output line would need excluding here too, or it would be stored as
        // a place.
        if (tokens.size() >= 5 && ! line.startsWith ("layout:") && ! line.startsWith ("png="))
            places.insert (splitNameAndBounds (tokens, 0));
    }
    return places;
}
} // namespace

// Works from the table towards the drawing: each row must be found among the drawn components, so
// a new control comes under the test by getting a row. Misplaced controls are collected across all
// pages in one run, while an undeclared frame ends the test at once.
TEST (ControlPlacementSnapshot, EveryControlOfEveryPageStandsAtItsDesignPlace)
{
    const auto pages = readPlacements();
    // Guards against passing on nothing: if the table were read as empty, the loops below would
    // have no row to fail on.
    ASSERT_GE (pages.size(), 10u);

    for (const auto& page : pages)
    {
        // Drawn once per page and shared by its rows, as each call starts the tool.
        const auto places = drawnPlaces (page.options);
        for (const auto& row : page.rows)
        {
            const auto frame = page.frames.find (row.frame);
            // Fatal, because the next line reads through the iterator, which mustn't be done at
            // end().
            ASSERT_NE (frame, page.frames.end()) << page.name << ": no frame " << row.frame;
            // Moves the position and leaves the size alone. ChorusDpth at 39 64 in slot1, whose
            // origin is 1240 78, is expected at 1279 142; the same figures in slot2, at 1504 78,
            // give 1543 142. Both stay 66 by 58.
            const auto expected = row.bounds + frame->second;

            // Looks up the whole name, case included, so FxSlot1 doesn't pick up
            // FxSlot1FxSelector. For a name that wasn't drawn the range is empty and the row stays
            // unmatched.
            const auto [first, last] = places.equal_range (row.name);
            juce::StringArray found;
            bool matched = false;
            for (auto it = first; it != last; ++it)
            {
                // Position and size must agree to the unit, with no tolerance. One hit is enough:
                // the L1ControlsPolyMode row at x 936 passes although the other two of that name
                // stand at 1010 and 1084.
                matched = matched || it->second == expected;
                // The loop doesn't stop at a match, so the list holds each place of that name.
                found.add (it->second.toString());
            }
            // Gives the expected place both on the canvas and in frame figures, so the failure can
            // be traced to the table row directly; "nowhere" tells a control missing from the
            // listing from one that has moved.
            EXPECT_TRUE (matched) << page.name << ": " << row.name << " expected at " << expected.toString() << " (" << row.frame
                                  << " " << row.bounds.toString() << "), drawn at "
                                  << (found.isEmpty() ? juce::String ("nowhere") : found.joinIntoString (" / "));
        }
    }
}

#endif
