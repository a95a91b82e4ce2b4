// StairSkinSource: the unit pieces of the stair skins in skin order (templates "stairs/Skin0", …), for
// the decorative stairs of the courses. Each piece is built the first time a stair shows its skin, then
// kept for every later stair; the stairs share the source, so it lives as long as the last of them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace plovane {

class Node;

class StairSkinSource {
  public:
    /// Builds piece number `skin`; null when it cannot be built.
    using BuildFunction = std::function<std::unique_ptr<Node>(size_t skin)>;

    StairSkinSource(size_t count, BuildFunction build);
    ~StairSkinSource();
    /// Pieces made elsewhere, which must outlive every stair built from them.
    static std::shared_ptr<StairSkinSource> Borrowing(const std::vector<const Node*>& pieces);

    size_t count() const { return pieces_.size(); }
    /// Piece number `skin`, built at the first ask; null out of range or when it cannot be built.
    const Node* PieceOrNull(size_t skin);

  private:
    BuildFunction build_;
    std::vector<const Node*> pieces_;  // null until built (or borrowed)
    std::vector<bool> tried_;
    std::vector<std::unique_ptr<Node>> owned_;
};

}  // namespace plovane
