#pragma once
#include <memory>

#include "engine/core/CaptureSink.h"

namespace engine {

// Installs a capture sink for the lifetime of the object (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    CaptureSink& operator*() const { return *sink_; }
    CaptureSink* operator->() const { return sink_.get(); }

private:
    std::shared_ptr<CaptureSink> sink_;
};

}  // namespace engine
