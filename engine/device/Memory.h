#pragma once
// Process memory housekeeping.

namespace Engine::Memory {

// Hands memory that the allocator holds but no longer uses back to the system: the nearest thing a
// native program has to a full collection.
void ReleaseUnused();

}  // namespace Engine::Memory
