#pragma once
// The folder chooser (mode 3): a text field holding the path and a "Browse" button that runs the
// "Select Path" folder dialog of the tools library's message-box service. A chosen folder
// becomes the path and the field's text; a cancelled dialog changes nothing.
//
// The field is any windowless control whose window text is the path (CreateField makes it: an
// editable single-line OvEditCtrl).

#include "Toolkit/OvControlWnd.h"

class OvButton;

class OvFilenameWnd : public OvControlWnd {
public:
    OV_WND_TYPE(OvFilenameWnd, OvControlWnd)
    OvFilenameWnd(int mode, const wchar_t* path, const wchar_t* extraText);

    int Mode() const { return mode_; }
    // The path: the field's text as the user left it.
    OvString GetPath() const;
    void SetPath(const wchar_t* path);
    const OvString& ExtraText() const { return extraText_; }
    OvControlWnd* Field() const;
    OvButton* BrowseButton() const;

    // Runs the folder dialog; true when a folder was chosen.
    bool Browse();
    // The preferred height: the standard control row.
    int PreferredHeight() const { return ControlRowHeight(); }

    bool OnCreate() override;
    void Layout(CLayoutHelper& layout) override;
    long AccRole() const override;
    OvString AccValue() const override { return GetPath(); }

protected:
    // Makes the inner text field (not yet created).
    virtual OvControlWnd* CreateField();

private:
    int mode_;
    OvString path_;
    OvString extraText_;
    OvWndPtr field_;
    OvWndPtr browse_;
};
