#pragma once

#include <parameters/InternalProcessor.h>

#include <memory>
#include <utility>

namespace torvane::test
{
/** A headless processor that owns the parameters of a test. */
class TestProcessor : public torvane::helpers::InternalProcessor
{
public:
    /** Adds a parameter, owned by the processor, and returns it. */
    template <typename ParameterType, typename... Args>
    ParameterType& add (Args&&... args)
    {
        auto parameter = std::make_unique<ParameterType> (std::forward<Args> (args)...);
        auto& reference = *parameter;
        addParameter (parameter.release());
        return reference;
    }
};
} // namespace torvane::test
