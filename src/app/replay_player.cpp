/*
 * Plays a recorded run back with a cursor, next_, that only moves forward as BeforeFrame is called
 * frame by frame. Screen size and seconds hold until an input changes them, while pointer events
 * and ad closes act once.
 */
#include "app/replay_player.h"

#include "platform/scene/input.h"
#include "platform/scene/screen.h"
#include "sandbox/ad_overlay.h"

namespace plovane {

ReplayPlayer::ReplayPlayer(Replay replay)
    : replay_(std::move(replay)), screen_(replay_.header.screen), seconds_(replay_.header.frameSeconds) {}

float ReplayPlayer::BeforeFrame(int64_t frame, Input& input) {
    // Must come before the loop, or it would drop the recorded events too.
    input.ClearPending();
    using Kind = ReplayInput::Kind;
    for (; next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= frame; ++next_) {
        const ReplayInput& in = replay_.inputs[next_];
        switch (in.kind) {
            case Kind::Down:
                input.InjectPress(in.value);
                break;
            case Kind::Up:
                input.InjectRelease(in.value);
                break;
            case Kind::Move:
                input.InjectMove(in.value);
                break;
            case Kind::AdClose:
                AdOverlay::Close();
                break;
            case Kind::Screen:
                screen_ = in.value;
                break;
            case Kind::FrameSeconds:
                seconds_ = in.seconds;
                break;
        }
    }
    Screen::SetSize(screen_);
    return seconds_;
}

bool ReplayPlayer::EndsAfter(int64_t frame) const {
    // With an end of 100 frames, frame 99 is the last. Without one, the last input's frame is, or
    // the first frame asked about if there are no inputs.
    if (replay_.end) return frame + 1 >= replay_.end->frames;
    return replay_.inputs.empty() || frame >= replay_.inputs.back().frame;
}

std::string ReplayPlayer::exitReason() const {
    return replay_.end ? replay_.end->exitReason : "replay ended";
}

}  // namespace plovane
