// The typed creators of OvCompositeWnd: the basic controls made as children of a composite.

#include "Toolkit/OvButton.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvCompositeWnd.h"
#include "Toolkit/OvFilenameWnd.h"
#include "Toolkit/OvImageStatic.h"
#include "Toolkit/OvProgressCtrl.h"
#include "Toolkit/OvRadio.h"
#include "Toolkit/OvStatic.h"

namespace {

// Creates the control in the parent with an empty rectangle, because the layout places it later.
// If creation fails, the control is deleted here and an empty handle comes back. If it succeeds,
// AddChild takes it with the default flag kOwnChild, so the composite's record deletes it.
template <class T>
OvTypedWndPtr<T> Adopt(OvCompositeWnd* parent, T* control)
{
    if (!control->Create(parent, RECT{0, 0, 0, 0})) {
        delete control;
        return OvTypedWndPtr<T>();
    }
    parent->AddChild(control);
    return OvTypedWndPtr<T>(control);
}

}  // namespace

OvTypedWndPtr<OvButton> OvCompositeWnd::CreateButton(const wchar_t* caption, const wchar_t* group,
                                                     const wchar_t* element)
{
    auto* button = new OvButton(caption);
    // The skin element is set only when group or element is non-empty. Both null or empty keep the
    // button's default look.
    if ((group && *group) || (element && *element)) button->SetSkinElement(group, element);
    return Adopt(this, button);
}

OvTypedWndPtr<OvCheckbox> OvCompositeWnd::CreateCheckbox(const wchar_t* caption)
{
    return Adopt(this, new OvCheckbox(caption));
}

OvTypedWndPtr<OvRadio> OvCompositeWnd::CreateRadio(const wchar_t* caption, OvRadioArray* array)
{
    return Adopt(this, new OvRadio(caption, array));
}

OvTypedWndPtr<OvStatic> OvCompositeWnd::CreateStatic(const wchar_t* text, int kind)
{
    return Adopt(this, new OvStatic(text, kind));
}

OvTypedWndPtr<OvImageStatic> OvCompositeWnd::CreateImage(const wchar_t* name)
{
    auto* image = new OvImageStatic();
    // The picture is set after creation and only when the handle is non-empty, since a failed
    // creation has already deleted the image.
    OvTypedWndPtr<OvImageStatic> handle = Adopt(this, image);
    if (handle) handle->SetPicture(name);
    return handle;
}

OvTypedWndPtr<OvProgressCtrl> OvCompositeWnd::CreateProgress()
{
    return Adopt(this, new OvProgressCtrl());
}

OvTypedWndPtr<OvFilenameWnd> OvCompositeWnd::CreateFilename(const wchar_t* path, const wchar_t* extraText)
{
    // Mode 3 gives the folder chooser form: a text field and Browse.
    return Adopt(this, new OvFilenameWnd(3, path, extraText));
}
