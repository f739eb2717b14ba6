#pragma once

#include <atomic>
#include <memory>

namespace torvane
{
class Parameters;
class ParameterChangeQueue;
class XmoddedParameterBase;

/** Shared between the parameter set and the objects that may outlive it or die before it: the main tree's
    parameters belong to the audio processor, not to the parameter set, so either can be destroyed first.
    Text functions and X-Mod parameters reach the parameter set only through this link, which reads null once
    the set is gone; the first X-Mod parameter destroyed with the processor tells the set to let go of the
    main tree while every other parameter still exists. */
class ParameterSetLink
{
public:
    explicit ParameterSetLink (Parameters& owner) noexcept : parameters (&owner) {}

    /** The parameter set, or null once it has been destroyed. */
    Parameters* get() const noexcept { return parameters.load(); }

    /** Called by the parameter set's destructor. */
    void parameterSetDestroyed() noexcept { parameters.store (nullptr); }

    /** Called by every X-Mod parameter as it is destroyed. */
    void mainTreeParameterDestroyed (XmoddedParameterBase& parameter);

    /** The change queue outlives the parameter set while parameters that point to it exist. */
    std::shared_ptr<ParameterChangeQueue> changeQueue;

private:
    std::atomic<Parameters*> parameters;
};
} // namespace torvane
