/*
 * Snaps a horizontal scroll view to whole pages. Start-up turns the page count into a table of
 * normalized positions, and both ways of changing page, ending a drag and switching a marker on,
 * choose an entry of that table as the target. The frame update does the actual moving, easing
 * toward the target whenever no drag is in progress. The shop hears of the new page at once,
 * before the glide has finished.
 */
#include "rewards/skin_drag.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/node.h"
#include "platform/scene/time.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/toggle.h"
#include "progress/local_data.h"
#include "rewards/skin_controller.h"
#include "ui/audio_manager.h"

namespace plovane {

namespace {
Toggle* MarkerOrNull(Node* markers, int page) {
    Node* marker = markers && page >= 0 ? markers->GetChildOrNull(page) : nullptr;
    return marker ? marker->GetComponent<Toggle>() : nullptr;
}
}  // namespace

void SkinDrag::OnStart() {
    _curRect = Handle<ScrollView>(node().GetComponent<ScrollView>());
    ScrollView* list = _curRect.Resolve();
    Node* content = list ? list->contentOrNull() : nullptr;
    // Holds the number of gaps between pages, the divisor for the positions: four pages give 0,
    // 1/3, 2/3 and 1. A single page gives zero, but the loop then never runs, so nothing is
    // divided by it.
    _pageCount = float((content ? content->childCount() : 0) - 1);
    if (content && content->childCount() > 0)
        for (int k = 1; float(k) <= _pageCount; ++k) _listPageValue.push_back(float(k) / _pageCount);
    if (Node* markers = currentIndex.Resolve()) {
        Handle<SkinDrag> self(this);
        for (int i = 0; i < markers->childCount(); ++i)
            if (Toggle* t = MarkerOrNull(markers, i))
                t->AddValueChangedListener([self, i](bool isOn) {
                    if (SkinDrag* drag = self.Resolve()) drag->BtnGo(isOn, i);
                });
    }
    const int selected = skinType == SkinType::Stair ? LocalData::curStairSkin : LocalData::curRoleSkin;
    // Set after the listeners are attached, so that a change made here can reach BtnGo. Skin 13
    // belongs to page 13 / 9 = 1.
    if (Toggle* marker = MarkerOrNull(currentIndex.Resolve(), selected / SkinData::kSlotsPerPage))
        marker->SetIsOn(true);
    ReportPage(selected / SkinData::kSlotsPerPage);
}

void SkinDrag::OnFrame() {
    if (_isDrag) return;
    ScrollView* list = _curRect.Resolve();
    if (!list) return;
    // Each frame covers a share of the remaining distance: 0.02 seconds gives 0.2 of it. The clamp
    // keeps a long frame from overshooting.
    const float factor = std::clamp(Time::Get().deltaTime() * kSlideSpeed, 0.0f, 1.0f);
    const float now = list->horizontalNormalizedPosition();
    if (now != _targetPos) list->SetHorizontalNormalizedPosition(now + (_targetPos - now) * factor);
}

void SkinDrag::OnBeginDrag(const PointerEvent&) {
    _isDrag = true;
    if (ScrollView* list = _curRect.Resolve()) _beginDragPos = list->horizontalNormalizedPosition();
}

void SkinDrag::OnEndDrag(const PointerEvent&) {
    _isDrag = false;
    ScrollView* list = _curRect.Resolve();
    const float p = list ? list->horizontalNormalizedPosition() : 0;
    // The nudge lets a shorter swipe turn the page. With pages at 0, 0.5 and 1, a drag from 0 to
    // 0.22 counts as 0.27, which is nearer to 0.5, so page 1 wins.
    _endDragPos = p > _beginDragPos ? p + kSensitivity : p - kSensitivity;
    const int page = NearestPage(_listPageValue, _endDragPos);
    _targetPos = _listPageValue[size_t(page)];
    ReportPage(page);
    _nowIndex = page;
    if (Toggle* marker = MarkerOrNull(currentIndex.Resolve(), page)) marker->SetIsOn(true);
}

int SkinDrag::NearestPage(const std::vector<float>& pageValues, float position) {
    int page = 0;
    float best = std::abs(pageValues[0] - position);
    for (size_t i = 1; i < pageValues.size(); ++i) {
        const float distance = std::abs(pageValues[i] - position);
        if (distance < best) {  // strictly nearer: a tie stays with the lower page
            best = distance;
            page = int(i);
        }
    }
    return page;
}

void SkinDrag::BtnGo(bool isOn, int target) {
    Node* markers = currentIndex.Resolve();
    Node* marker = markers ? markers->GetChildOrNull(target) : nullptr;
    Node* look = marker ? marker->FindOrNull("Default") : nullptr;
    if (!isOn) {
        if (look) look->SetActive(true);
        return;
    }
    if (AudioManager* audio = AudioManager::instance.Resolve()) audio->GetCheckSound();
    if (look) look->SetActive(false);
    if (target < 0 || target >= int(_listPageValue.size())) return;  // a marker with no page
    _nowIndex = target;
    ReportPage(target);
    _targetPos = _listPageValue[size_t(target)];
}

void SkinDrag::ReportPage(int page) {
    SkinController* shop = SkinController::instance.Resolve();
    // The list behind peeks out and can be swiped or its markers pressed; the draw and the selection
    // work on the list in front only, so only that list moves the shop's page.
    if (!shop || shop->skinType != skinType) return;
    // Written before RefreshList, which judges the unlock button by the page in front.
    shop->nowIndex = page;
    shop->RefreshList();
}

}  // namespace plovane
