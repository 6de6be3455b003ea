#pragma once

#include <cstdint>
#include <utility>

namespace vovuvuzo {

// Counts the changes to what the engine draws: every change of a display object's placement,
// drawing attributes, children, texture, colours or vertices, of a text, a particle system, a
// texture's pixels or a stage's look is noted here. A frame drawn after no change would show the
// same picture as the one before it, so the engine skips it (Vovuvuzo), and the window has nothing
// new to show. One count for every engine and object, on or off a stage: an object changed off the
// stage costs at most a frame drawn again. What changes while an engine draws (its batches filled,
// its texts laid out) is part of the frame being drawn, not a change for the next frame of this
// engine or of any other: it is not counted (Drawing). Main thread only.
class SceneChanges {
public:
    SceneChanges() = delete;

    static void note() noexcept {
        if (sDrawing == 0) ++sCount;
    }
    // Sets a field that is drawn, noting a change when the value differs; true when it did.
    template <typename T>
    static bool set(T& field, T value) {
        if (field == value) return false;
        field = std::move(value);
        note();
        return true;
    }
    // Increases with every change noted.
    static std::uint64_t count() noexcept { return sCount; }

    // While one lives, an engine is drawing a frame: nothing is counted. Drawings may nest (a frame
    // drawn while another is).
    class Drawing {
    public:
        Drawing() noexcept { ++sDrawing; }
        ~Drawing() { --sDrawing; }
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;
    };

private:
    static inline std::uint64_t sCount = 0;
    static inline int sDrawing = 0;
};

}  // namespace vovuvuzo
