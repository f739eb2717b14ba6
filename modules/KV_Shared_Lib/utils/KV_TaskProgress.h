#pragma once

namespace kelvra
{
/** What a long task running behind a progress alert (a library rescan, a collection import) sees of that
    alert: its cancel request and its progress bar. Kept free of GUI code so the tasks run headless. */
class TaskProgress
{
public:
    virtual ~TaskProgress() = default;

    /** True once the user (or the task itself) asked the task to stop. */
    virtual bool shouldExit() const = 0;
    /** Asks the task's thread to stop; a task calls it when it gives up. */
    virtual void requestExit() = 0;
    /** Progress from 0 to 1. */
    virtual void setProgress (double proportion) = 0;
};
} // namespace kelvra
