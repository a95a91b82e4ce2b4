/*
 * Builds node pieces on demand and hands out raw pointers to them, keeping ownership of the ones
 * it built; borrowed pieces are never owned here.
 */
#include "content/stair_skin_source.h"

#include "platform/scene/node.h"

namespace plovane {

StairSkinSource::StairSkinSource(size_t count, BuildFunction build)
    : build_(std::move(build)), pieces_(count, nullptr), tried_(count, false) {}

StairSkinSource::~StairSkinSource() = default;

std::shared_ptr<StairSkinSource> StairSkinSource::Borrowing(const std::vector<const Node*>& pieces) {
    auto source = std::make_shared<StairSkinSource>(pieces.size(), nullptr);
    source->pieces_ = pieces;
    source->tried_.assign(pieces.size(), true);
    return source;
}

const Node* StairSkinSource::PieceOrNull(size_t skin) {
    if (skin >= pieces_.size()) return nullptr;
    if (!tried_[skin]) {
        // Set before the build, so a piece that fails is not tried again: later asks return the
        // null in its slot.
        tried_[skin] = true;
        if (std::unique_ptr<Node> built = build_ ? build_(skin) : nullptr) {
            pieces_[skin] = built.get();
            owned_.push_back(std::move(built));
        }
    }
    return pieces_[skin];
}

}  // namespace plovane
