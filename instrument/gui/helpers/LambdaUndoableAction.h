#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace torvane::helpers
{
/** An undoable step made of two functions; an empty one makes its step fail. */
class LambdaUndoableAction : public juce::UndoableAction
{
public:
    LambdaUndoableAction (std::function<bool()> performFunction, std::function<bool()> undoFunction)
        : onPerform (std::move (performFunction)),
          onUndo (std::move (undoFunction))
    {
    }

    bool perform() override { return onPerform ? onPerform() : false; }
    bool undo() override { return onUndo ? onUndo() : false; }

private:
    std::function<bool()> onPerform;
    std::function<bool()> onUndo;
};
} // namespace torvane::helpers
