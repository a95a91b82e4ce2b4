/*
 * Clamps the fill amount at construction and on later changes: 1.5 becomes 1.
 */
#include "platform/ui/image.h"

#include <algorithm>

namespace plovane {

Image::Image(ImageDef def) : def_(std::move(def)) {
    SetFillAmount(def_.fillAmount);
}

void Image::SetFillAmount(float amount) {
    def_.fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace plovane
