/*
 * Gives each renderer a distinct serial, counted up atomically from 1.
 */
#include "engine/render/Renderer.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> nextSerial{1};
}

Renderer::Renderer() : serial_(nextSerial++) {}
Renderer::~Renderer() = default;

}  // namespace engine
