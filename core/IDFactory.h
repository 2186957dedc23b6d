#pragma once

// The process-wide identifier counter; identifiers start at 1 and keep growing across runs.
class IDFactory {
public:
    // The next identifier.
    static int GetUniqueID() { return ++Count; }
    // Back to 0; the game never calls it.
    static void ResetIDS() { Count = 0; }

    static inline int Count = 0;
};
