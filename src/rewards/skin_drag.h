// SkinDrag: turns a skin list's free scroll view into a paged one. After a swipe it picks the page
// nearest to where the drag ended (nudged a little in the drag's direction; ties go to the lower page),
// glides the list there every frame, and keeps the page markers in step; pressing a marker jumps to its
// page. Page changes are reported to the shop (nowIndex, RefreshList) while this list is in front.
#pragma once

#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_handler.h"
#include "rewards/skin_type.h"

namespace plovane {

class ScrollView;

class SkinDrag : public Component, public PointerHandler {
  public:
    static constexpr float kSlideSpeed = 10;      // glide factor per second
    static constexpr float kSensitivity = 0.05f;  // nudge in the drag's direction

    int _nowIndex = 0;                   // the page selected last
    Handle<Node> currentIndex;           // page markers: child i marks page i (set by the scene)
    SkinType skinType = SkinType::Role;  // which list this is (set by the scene)

    void OnStart() override;
    void OnFrame() override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    /// Marker toggle of page `target` changed.
    void BtnGo(bool isOn, int target);
    /// The page whose value lies nearest to `position`; on a tie the lower page. `pageValues` is not empty.
    static int NearestPage(const std::vector<float>& pageValues, float position);

    // Read by tests.
    const std::vector<float>& pageValues() const { return _listPageValue; }
    float targetPosition() const { return _targetPos; }
    float endDragPosition() const { return _endDragPos; }
    bool isDrag() const { return _isDrag; }

  private:
    /// Tells the shop about a page change, when this list is the one in front.
    void ReportPage(int page);

    Handle<ScrollView> _curRect;
    float _pageCount = 0;  // pages less one
    bool _isDrag = false;
    std::vector<float> _listPageValue{0};
    float _targetPos = 0;
    float _beginDragPos = 0;
    float _endDragPos = 0;
};

}  // namespace plovane
