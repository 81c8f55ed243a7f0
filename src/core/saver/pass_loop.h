#pragma once
// The animation: a loop of passes, each sending the ball once across the
// screen a step at a time. Passes 1 to 12 are straight lines from an edge
// (SensyBall); 13 and 14 are the random walk (CrazyBall).
#include <cstdint>

#include "platform/image.h"
#include "core/saver/random.h"
#include "core/saver/sprites.h"
#include "core/settings/settings.h"

namespace cindrel {

class SaverWindow;

class PassLoop {
public:
    PassLoop(SaverWindow& window, SpriteSet& sprites, Random& random,
             const SaverSettings& settings, std::int16_t& stopRequested);

    // Runs passes until a stop is asked for; each pass ends with the final erase.
    void run();

    // Draws the next pass number (never the previous one); runPass starts it.
    int nextPassMode();
    // Runs one pass from its start position until it ends or a stop is asked for.
    void runPass(int mode);
    // Puts the saved background back, up to a pixel off; presented with the next step.
    void erase();

    std::int16_t BallX = 0, BallY = 0;
    std::int16_t Speed;
    int ModeCount;
    int PassMode = 0;
    int PreviousMode = 0;
    bool FirstStep = true;

private:
    void straightPass(int mode);
    void crazyPass();
    // Steps until the pass is over or a stop is asked for; each step erases
    // (but the first), yields, moves the ball and draws it.
    template <class Move, class Over>
    void steps(Move move, Over over);
    // The common tail of a step: save the background, draw, present.
    void drawStep();
    float W() const;
    float H() const;

    SaverWindow& window_;
    Image& back_;
    SpriteSet& sprites_;
    Random& random_;
    const SaverSettings& settings_;
    std::int16_t& StopRequested;
    // Erased since the last present; shown apart from the ball drawn next, so a
    // step never sends the pixels between them (a pass's final erase and the
    // next pass's first ball can lie at opposite sides of the screen).
    Rect erased_;
};

}  // namespace cindrel
