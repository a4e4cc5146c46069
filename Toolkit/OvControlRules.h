#pragma once
// The basic controls' rules that depend only on their inputs: visual states, state pictures,
// check and radio steps, link targets, progress widths and preferred sizes.

#include "Core/Text/OvString.h"

#include <windows.h>

#include <cstdint>

namespace OvControlRules {

// Visual states of buttons, check boxes, radio buttons and active statics.
enum VisualState { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

struct VisualInputs {
    bool enabled = true;
    bool canAct = true;
    bool pressed = false;       // pressed, or the shows-pressed flag
    bool hot = false;           // focused, or the stays-hot flag
    bool pointerOn = false;
};
int VisualStateOf(const VisualInputs& inputs);
// The animated redraw's duration for a change into state: 150 ms, or 250 ms back to normal.
UINT TransitionMs(int newState);

// The picture of an element for a wanted index: the index itself at full opacity when the
// element has it; else picture 0 (disabled) or the last picture, at opacity 100.
struct StatePicture {
    int index = -1;   // -1: the element has no pictures
    int opacity = 255;
};
StatePicture PictureFor(int wanted, int pictureCount, bool disabled);

// A check box click: checked becomes unchecked, unchecked and mixed become checked.
int NextCheckState(int state);
// Radio arrays: Up (-1) and Down (+1) from the checked index (-1 when none), wrapped.
int RadioStep(int current, int step, int count);

// A link target without "://" gets "http://" in front.
OvString LinkTarget(const wchar_t* target);
// Whether Space clicks a button: unless the process block's value at 3160 lies in 0..9999.
bool SpaceClicks(int64_t blockValue);

// The width of the done part of a progress bar: width x fraction rounded half away from zero;
// the fraction is (position - minimum) / (maximum - minimum) limited to 0..1, and 0 when the
// minimum is not below the maximum.
int ProgressFrontWidth(int width, int minimum, int maximum, int position);

// The preferred size of a push button, all values already scaled: with the default look at
// least minimum (75 x 23); with an element of its own at least its natural size; with the
// default look or a caption, at least the caption plus padding (20 x 8).
SIZE ButtonSize(bool defaultLook, SIZE minimum, bool hasElement, SIZE natural, bool hasCaption, SIZE caption,
                SIZE padding);

// A static text is centred vertically when it has no line break and its line height x 1.9 is
// at least the box height.
bool CentreVertically(const wchar_t* text, int lineHeight, int boxHeight);

}  // namespace OvControlRules
