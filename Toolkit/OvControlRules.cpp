/*
 * Functions that decide the basic controls' looks, steps and sizes from plain values alone,
 * reading no window state. Callers pass in the control's flags and measurements and apply the
 * answer. Radio steps rely on OvWndRules::StepIndex for the wrapping.
 */
#include "Toolkit/OvControlRules.h"

#include "Toolkit/OvWndRules.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace OvControlRules {

int VisualStateOf(const VisualInputs& inputs)
{
    // The order of checks matters: disabled wins over everything, and a control that cannot act
    // stays normal even when pressed or hovered. For example, enabled, able to act, pressed and
    // hot gives kPressed.
    if (!inputs.enabled) return kDisabled;
    if (!inputs.canAct) return kNormal;
    if (inputs.pressed) return kPressed;
    if (inputs.hot || inputs.pointerOn) return kHover;
    return kNormal;
}

UINT TransitionMs(int newState)
{
    return newState == kNormal ? 250 : 150;
}

StatePicture PictureFor(int wanted, int pictureCount, bool disabled)
{
    // With three pictures, wanted 2 gives {2,255}. Wanted 3 gives {2,100}, or {0,100} when
    // disabled.
    if (pictureCount <= 0) return {-1, 0};
    if (wanted >= 0 && wanted < pictureCount) return {wanted, 255};
    return {disabled ? 0 : pictureCount - 1, 100};
}

int NextCheckState(int state)
{
    // Any state other than 1, mixed included, becomes 1.
    return state == 1 ? 0 : 1;
}

int RadioStep(int current, int step, int count)
{
    // An empty array answers -1 before stepping, so StepIndex never sees a zero count.
    if (count <= 0) return -1;
    return OvWndRules::StepIndex(current, step, count);
}

OvString LinkTarget(const wchar_t* target)
{
    OvString text(target);
    if (text.Find(L"://") >= 0) return text;
    return OvString(L"http://") + text;
}

bool SpaceClicks(int64_t blockValue)
{
    return blockValue < 0 || blockValue > 9999;
}

int ProgressFrontWidth(int width, int minimum, int maximum, int position)
{
    if (width <= 0 || minimum >= maximum) return 0;
    // Both bounds become doubles before subtracting, so the range cannot overflow int. For
    // example, width 200, range 0..3 and position 1 give 66.67, rounded to 67; position 5 clamps
    // to 1 and gives 200.
    double fraction = (static_cast<double>(position) - minimum) / (static_cast<double>(maximum) - minimum);
    fraction = std::clamp(fraction, 0.0, 1.0);
    // lround rounds halves away from zero.
    return static_cast<int>(std::lround(width * fraction));
}

SIZE ButtonSize(bool defaultLook, SIZE minimum, bool hasElement, SIZE natural, bool hasCaption, SIZE caption,
                SIZE padding)
{
    SIZE size = {0, 0};
    // Sizes only grow through max, so the result is the largest of the minimums that apply. For
    // example, a minimum of 75x23 and a caption of 40x15 plus padding of 20x8 give 75x23.
    if (defaultLook) {
        size.cx = std::max(size.cx, minimum.cx);
        size.cy = std::max(size.cy, minimum.cy);
    } else if (hasElement) {
        size.cx = std::max(size.cx, natural.cx);
        size.cy = std::max(size.cy, natural.cy);
    }
    if (defaultLook || hasCaption) {
        size.cx = std::max(size.cx, caption.cx + padding.cx);
        size.cy = std::max(size.cy, caption.cy + padding.cy);
    }
    return size;
}

bool CentreVertically(const wchar_t* text, int lineHeight, int boxHeight)
{
    // A line break turns centring off, and a null text counts as one line. For example, line
    // height 16 gives 30.4, so boxes up to 30 high are centred.
    if (text && (std::wcschr(text, L'\n') || std::wcschr(text, L'\r'))) return false;
    return lineHeight * 1.9 >= boxHeight;
}

}  // namespace OvControlRules
